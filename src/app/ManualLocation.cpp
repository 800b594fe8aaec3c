/*
 * Looks for the manual's index page in the shell's data folders in order, turns the path found
 * into a percent-encoded file: address and asks the shell to open it in a web browser. When no
 * page is found, no browser exists or the browser fails to start, OpenManual returns false and
 * writes into `why` what was looked for and what to install.
 */
#include "app/ManualLocation.h"

#include <filesystem>
#include <system_error>

namespace harkwell {

std::optional<std::string> FindManual(const std::vector<std::string>& dataFolders)
{
    for (const std::string& folder : dataFolders) {
        const std::filesystem::path page = std::filesystem::path(folder) / kManualIndex;
        // An error from the check only counts as no page in that folder, and the next folder is
        // tried.
        std::error_code error;
        if (std::filesystem::is_regular_file(page, error)) return page.string();
    }
    return std::nullopt;
}

std::string FileUrl(const std::string& absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            url += c;
        } else {
            url += '%';
            // Each byte becomes two hex digits, high half first: a space, 0x20, becomes %20.
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

bool OpenManual(Shell& shell, std::string& why)
{
    const std::vector<std::string> folders = shell.DataFolders();
    const std::optional<std::string> page = FindManual(folders);
    if (!page) {
        why = "The manual was not found. It is looked for as ";
        why += kManualIndex;
        why += " in:";
        for (const std::string& folder : folders) why += "\n" + folder;
        why += "\nInstall Harkwell again to have it back.";
        return false;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*page, error);
    // When no absolute path can be made, the path as found is used instead.
    const std::string path = error ? *page : absolute.lexically_normal().string();
    const char* const install = "Install a web browser (the package firefox-esr, say), or open this file in one:\n";
    if (!shell.HasWebBrowser()) {
        why = std::string("The manual cannot be shown: this desktop has no web browser. ") + install + path;
        return false;
    }
    if (!shell.OpenUrl(FileUrl(path))) {
        why = std::string("The web browser could not be started to show the manual. ") + install + path;
        return false;
    }
    return true;
}

}  // namespace harkwell
