#pragma once
// Per-user application settings, in sections of keys (an INI file in the config folder).
// Built-in secrets of the format live here with their defined values as defaults.

#include <map>
#include <string>

namespace folia {

class ReaderSettings {
  public:
    // Loads folia.ini from the user config folder (FOLIA_HOME aware).
    static ReaderSettings& Instance();

    void Load(const std::string& path);
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& defaultValue) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Writes the file back through a temporary file and a rename.
    void Save() const;

  private:
    std::string path_;
    std::map<std::string, std::map<std::string, std::string>> values_;
};

}  // namespace folia
