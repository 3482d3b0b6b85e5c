#pragma once
// Runs input_probe: a window of another process at a given place that reports the
// first button or key it receives.

#include <QProcess>
#include <QStringList>
#include <string>

class ProbeWindow {
  public:
    // `limitMs`: how long the window waits for a button or key before it reports "".
    ProbeWindow(int left, int top, int width, int height, int limitMs = 30000) {
        process_.start(QStringLiteral(TOVRIK_INPUT_PROBE),
                       {QString::number(left), QString::number(top), QString::number(width),
                        QString::number(height), QString::number(limitMs)});
        ready_ = nextLine() == "ready";
    }
    ~ProbeWindow() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // True once the window is on screen and has the input focus.
    bool ready() const { return ready_; }
    // What reached the window: "button 1 at 220,165", "key Escape", or "timeout" when
    // nothing did within its time limit ("" when the probe gave no answer at all).
    std::string report() { return nextLine(); }

  private:
    std::string nextLine() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(40000))
                return {};
        return process_.readLine().trimmed().toStdString();
    }

    QProcess process_;
    bool ready_ = false;
};
