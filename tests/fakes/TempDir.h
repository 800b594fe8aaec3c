/*
 * Gives tests a scratch folder and whole-file byte helpers. TempDir creates a uniquely named
 * folder under the system temporary path when it is constructed, and deletes it with all its
 * contents when it is destroyed. File joins a name onto that folder, giving paths for WriteBytes
 * and ReadBytes. Copying is deleted, so exactly one object removes each folder.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace harkwell::testing {

// A path (or any text) quoted for the shell.
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "harkwell-test-XXXXXX").string();
        // mkdtemp overwrites the trailing X's in place, so the buffer must be writable; throwing
        // here means no TempDir exists without a real folder.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        // Removal errors are swallowed so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace harkwell::testing
