#pragma once

#include "common/Shell.h"

#include <set>
#include <string>
#include <vector>

namespace harkwell::testing {

// Keeps what would have been opened or started, and opens nothing. The
// folders it tells are the test's own; by default there are none to find.
class RecordingShell final : public Shell {
public:
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return opens;
    }
    bool StartProgram(const std::string& path, const std::vector<std::string>& given) override
    {
        programs.push_back(path);
        arguments.push_back(given);
        return starts && refused.count(path) == 0;
    }
    std::string ProgramsFolder() override { return programsFolder; }
    std::vector<std::string> DataFolders() override { return dataFolders; }
    std::string SearchPath() override { return searchPath; }
    std::vector<std::string> FlatpakApps() override { return flatpakApps; }
    bool HasDefaultProgramFor(const std::string&) override { return hasDefaultProgram; }
    bool HasWebBrowser() override { return hasWebBrowser; }

    std::vector<std::string> urls;
    std::vector<std::string> programs;
    std::vector<std::vector<std::string>> arguments;  // of each program started
    bool opens = true;   // false: as if there were no browser
    bool starts = true;  // false: as if the program would not start
    std::string programsFolder;
    std::vector<std::string> dataFolders;
    std::set<std::string> refused;  // programs that will not start
    std::string searchPath;         // empty: no program is found on it
    std::vector<std::string> flatpakApps;
    bool hasDefaultProgram = false;
    bool hasWebBrowser = true;
};

}  // namespace harkwell::testing
