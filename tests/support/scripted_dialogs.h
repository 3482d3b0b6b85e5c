#pragma once
// A dialog double: records every message box and answers dialogs from a script.

#include "shell/dialogs.h"

#include <deque>

class ScriptedDialogs : public Dialogs {
  public:
    struct Message {
        Text content;
        int style;
        Text title;
        bool operator==(const Message&) const = default;
    };

    std::vector<Message> messages;
    std::deque<int> messageAnswers;       // answers to message boxes; ID_OK when empty
    std::deque<Text> fileAnswers;         // openFile results; "" (cancel) when empty
    std::deque<Array<Text>> filesAnswers; // openFiles results; cancel when empty
    std::deque<Text> folderAnswers;       // browseFolder results; cancel when empty
    std::vector<Text> titles;             // titles of the file and folder dialogs shown
    std::vector<Text> filters;            // filters of the file dialogs shown

    int showMessage(const Text& content, int style, const Text& title, QWidget*) override {
        messages.push_back({content, style, title});
        return take(messageAnswers, static_cast<int>(ID_OK));
    }
    Text openFile(const Text& title, const Text& filter, QWidget*) override {
        titles.push_back(title);
        filters.push_back(filter);
        return take(fileAnswers, Text{});
    }
    Array<Text> openFiles(const Text& title, const Text& filter, QWidget*) override {
        titles.push_back(title);
        filters.push_back(filter);
        return take(filesAnswers, Array<Text>{});
    }
    Text browseFolder(const Text& title, QWidget*) override {
        titles.push_back(title);
        return take(folderAnswers, Text{});
    }

  private:
    template <class T> static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty())
            return fallback;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

// Installs the double for the life of a test.
struct ScopedDialogs {
    ScriptedDialogs double_;
    ScopedDialogs() { setDialogs(&double_); }
    ~ScopedDialogs() { setDialogs(nullptr); }
};
