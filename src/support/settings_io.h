#pragma once
// The writing pattern shared by the settings classes (fresh document, "initNode" first, progress
// window unless silent) and tolerant value readers that note what they could not read.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/error.h"
#include "support/user_interface.h"
#include "support/xml_document.h"

namespace folia {

class SettingsWriter {
  public:
    SettingsWriter(const std::string& rootName, const std::string& progressText, UserInterface* ui,
                   bool silent)
        : doc_(xInitDocument(rootName)), ui_(silent ? nullptr : ui) {
        if (ui_) ui_->ShowProgress(progressText);
        xAddElement(doc_.get(), doc_.Root(), "initNode");
    }
    ~SettingsWriter() {
        if (ui_) ui_->HideProgress();
    }
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    xmlDocPtr Document() const { return doc_.get(); }
    xmlNodePtr Root() const { return doc_.Root(); }
    // Saves through a temporary file and a rename; throws folia::Error naming the file.
    void SaveTo(const std::string& path) const {
        if (path.empty()) {
            throw Error("The " + NodeName(doc_.Root()) +
                        " settings have no file name to be saved to.");
        }
        doc_.Save(path);
    }

  private:
    XmlDocument doc_;
    UserInterface* ui_;
};

// Appends an element holding text. Characters XML cannot carry (the control characters other than
// tab, line feed and carriage return, among them the vertical tab) are written as blanks, so a
// saved file always reads back.
inline xmlNodePtr AddSettingText(xmlDocPtr doc, xmlNodePtr parent, const std::string& name,
                                 std::string text) {
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') c = ' ';
    }
    return xAddElement(doc, parent, name, text);
}

// A boolean setting: empty reads as false; text that is not a boolean gives nullopt.
inline std::optional<bool> ReadBoolValue(const std::string& text) {
    if (text.empty()) return false;
    return ParseBool(text);
}

// A four-byte integer setting: nullopt for empty text, text that is not a decimal integer, or
// a value outside the four-byte range.
inline std::optional<int32_t> ReadInt32Value(const std::string& text) {
    if (text.empty()) return std::nullopt;
    auto value = ParseLong(text);
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

// Reads a boolean child; an unreadable value is noted and reads as `fallback`.
inline bool ReadBoolChild(xmlNodePtr parent, const std::string& name, const std::string& where,
                          std::vector<std::string>& problems, bool fallback = false) {
    const std::string text = xGetNodeText(parent, name);
    if (auto value = ReadBoolValue(text)) return *value;
    problems.push_back(where + ": " + name + " '" + text + "' is not True or False; read as " +
                       BoolToText(fallback));
    return fallback;
}

// Reads an integer child where empty text means 0; an unreadable value is noted and reads as
// `fallback`.
inline int32_t ReadIntChild(xmlNodePtr parent, const std::string& name, const std::string& where,
                            std::vector<std::string>& problems, int32_t fallback = 0) {
    const std::string text = xGetNodeText(parent, name);
    if (text.empty()) return 0;
    if (auto value = ReadInt32Value(text)) return *value;
    problems.push_back(where + ": " + name + " '" + text + "' is not a whole number; read as " +
                       std::to_string(fallback));
    return fallback;
}

}  // namespace folia
