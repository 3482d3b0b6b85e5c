#pragma once
// Runs input_probe: a window of another process at a given place that reports the
// first button or key it receives.

#include <QProcess>
#include <QStringList>
#include <string>

#include "support/process_state.h"

class ProbeWindow {
  public:
    // `limitMs`: how long the window waits for a button or key before it reports "timeout".
    ProbeWindow(int left, int top, int width, int height, int limitMs = 30000) {
        process_.start(QStringLiteral(TOVRIK_INPUT_PROBE),
                       {QString::number(left), QString::number(top), QString::number(width),
                        QString::number(height), QString::number(limitMs)});
        start_ = nextLine();
    }
    ~ProbeWindow() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // True once the window is on screen and has the input focus.
    bool ready() const { return start_ == "ready"; }
    // The probe's first answer: "ready", or why it is not.
    const std::string& startAnswer() const { return start_; }
    // What reached the window: "button 1 at 220,165", "key Escape", or "timeout" when
    // nothing did within its time limit. When the probe gave no answer at all, why: "no
    // answer within 40 s: ..." with how it stands and what it wrote to standard error.
    std::string report() { return nextLine(); }

  private:
    std::string nextLine() {
        // The probe's last line may be read in together with its end.
        while (!process_.canReadLine() && process_.waitForReadyRead(40000)) {
        }
        if (process_.canReadLine())
            return process_.readLine().trimmed().toStdString();
        return "no answer within 40 s: the probe " + describeProcessState(process_) +
               "; its standard error: \"" +
               QString::fromLocal8Bit(process_.readAllStandardError()).trimmed().toStdString() +
               "\"";
    }

    QProcess process_;
    std::string start_;
};
