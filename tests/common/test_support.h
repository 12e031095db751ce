#pragma once
// Shared helpers for the unit tests.

#include <string>
#include <vector>

#include "support/user_interface.h"

namespace folia::test {

// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes bytes to a file below the folder (creating parent folders) and returns its path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  private:
    std::string path_;
};

struct RecordedMessage {
    std::string text;
    std::string title;
    MessageButtons buttons;
};

// Remembers every message and progress text; answers with `answer`.
class RecordingUserInterface : public UserInterface {
  public:
    MessageResult ShowMessage(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageIcon) override {
        messages.push_back({text, title, buttons});
        return answer;
    }
    void ShowProgress(const std::string& text) override { progressTexts.push_back(text); }
    void SetProgress(double fraction, const std::string&) override { lastFraction = fraction; }
    void HideProgress() override { ++progressHidden; }
    void SetBusyPointer(bool busy) override { busyChanges.push_back(busy); }

    std::vector<RecordedMessage> messages;
    std::vector<std::string> progressTexts;
    std::vector<bool> busyChanges;
    double lastFraction = 0;
    int progressHidden = 0;
    MessageResult answer = MessageResult::Ok;
};

// Runs a command through the shell and returns its exit code and standard output + error.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);

std::string ReadFile(const std::string& path);

}  // namespace folia::test
