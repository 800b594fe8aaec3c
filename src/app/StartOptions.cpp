/*
 * Turns the command line into StartOptions and, for --data-home, finds the data folder and makes
 * it the current one. Options are read left to right. The first wrong option stops the reading and
 * leaves a sentence in `error`, while options read before it stay set.
 */
#include "app/StartOptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace harkwell {

StartOptions ParseStartOptions(const std::vector<std::string>& arguments)
{
    StartOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The value follows the sign in "--lang=en", where substr(7) skips the seven characters of
        // "--lang=", or else it is the next argument, which `++i` then consumes. A bare "--lang"
        // at the end gives an empty value, which is refused below.
        if (argument == "--lang" || argument.rfind("--lang=", 0) == 0) {
            const bool joined = argument != "--lang";
            const std::string value = joined ? argument.substr(7) : i + 1 < arguments.size() ? arguments[++i] : "";
            if (value != "ja" && value != "en") {
                options.error = "--lang takes ja or en";
                break;
            }
            options.language = value;
        } else if (argument == "--data-home") {
            options.dataHome = true;
        } else if (argument == "--self-check") {
            options.selfCheck = true;
        } else if (argument == "--help" || argument == "-h") {
            options.usage = true;
        } else {
            // The loop ends here, so options after an unknown one are never looked at.
            options.error = "unknown option: " + argument;
            break;
        }
    }
    return options;
}

std::string DataHomeFolder(const char* xdgDataHome, const char* home)
{
    // A relative XDG_DATA_HOME is not valid and is ignored, as the base directory rules say.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return (std::filesystem::path(xdgDataHome) / "harkwell").string();
    // HOME is used only when it is absolute as well; otherwise the empty result makes
    // EnterWorkFolder refuse.
    if (home != nullptr && home[0] == '/') return (std::filesystem::path(home) / ".local" / "share" / "harkwell").string();
    return {};
}

bool EnterWorkFolder(const std::string& folder, std::string& cause)
{
    if (folder.empty()) {
        cause = "neither XDG_DATA_HOME nor HOME names a folder";
        return false;
    }
    std::error_code error;
    // A folder that is already there is not an error here.
    std::filesystem::create_directories(folder, error);
    if (error) {
        cause = folder + ": " + error.message();
        return false;
    }
    // Changes the whole process's current folder, so relative paths opened afterwards resolve
    // inside `folder`.
    if (chdir(folder.c_str()) != 0) {
        cause = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace harkwell
