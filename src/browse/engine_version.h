#pragma once
// The HTML engine's version check at start-up: the engine must be at least a given major
// version of its browser core.

#include <string>

namespace folia {

// The oldest major version of the engine's browser core the reader runs on.
inline constexpr int kMinimumEngineMajorVersion = 87;

// The major version of a dotted version text ("102.0.5005.177" gives 102); -1 when the text does
// not start with a number.
int EngineMajorVersion(const std::string& version);
bool EngineVersionAdequate(const std::string& version);

inline constexpr const char* kUpdateEngineTitle = "Update Internet Explorer";
inline constexpr const char* kUpdateEngineMessage =
    "The version of Microsoft Internet Explorer currently installed on your computer is not "
    "adequate to run this product.\r\n\r\nTo install a newer version of Microsoft Internet "
    "Explorer please insert this product's CD-ROM and click OK to continue";
inline constexpr const char* kNoEngineSetupTitle = "Could not find CD-ROM";
inline constexpr const char* kNoEngineSetupMessage =
    "Could not find the Microsoft Internet Explorer setup program. Please try again with the "
    "CD-ROM inserted or visit the Microsoft website at";
// The address put after the setup-not-found message.
inline constexpr const char* kEngineUpdateAddress = " https://www.example.org/folia/engine";
// Where the engine's setup program lies on a CD-ROM.
inline constexpr const char* kEngineSetupProgram = "extra/ie5/ie5setup.exe";

}  // namespace folia
