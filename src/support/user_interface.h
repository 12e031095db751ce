#pragma once
// The core's only way to reach the person in front of the reader. The window implements it
// with message boxes and a progress window; folia-tool and the tests implement it headless.

#include <string>

namespace folia {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Exclamation, Critical, Question };
enum class MessageResult { Ok, Cancel, Yes, No };

// The title used when a message names no title of its own.
inline constexpr const char* kApplicationTitle = "Folia Reader";

class UserInterface {
  public:
    virtual ~UserInterface() = default;

    virtual MessageResult ShowMessage(const std::string& text, const std::string& title,
                                      MessageButtons buttons = MessageButtons::Ok,
                                      MessageIcon icon = MessageIcon::None) = 0;
    // The progress window ("Please Wait...", "Saving Spine File" ...).
    virtual void ShowProgress(const std::string& text) = 0;
    // Fraction in [0, 1] of a long operation, with an optional line of text.
    virtual void SetProgress(double fraction, const std::string& text) = 0;
    virtual void HideProgress() = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    // Lets pending window events run (waiting on the HTML engine yields here).
    virtual void ProcessEvents() {}
};

// Prints messages to standard error and a progress line when standard error is a terminal.
class ConsoleUserInterface : public UserInterface {
  public:
    MessageResult ShowMessage(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageIcon icon) override;
    void ShowProgress(const std::string& text) override;
    void SetProgress(double fraction, const std::string& text) override;
    void HideProgress() override;
    void SetBusyPointer(bool) override {}

  private:
    std::string progressText_;
    bool progressLineOpen_ = false;
};

// Answers every question with OK and forgets everything: for callers that report by other means.
class SilentUserInterface : public UserInterface {
  public:
    MessageResult ShowMessage(const std::string&, const std::string&, MessageButtons,
                              MessageIcon) override {
        return MessageResult::Ok;
    }
    void ShowProgress(const std::string&) override {}
    void SetProgress(double, const std::string&) override {}
    void HideProgress() override {}
    void SetBusyPointer(bool) override {}
};

}  // namespace folia
