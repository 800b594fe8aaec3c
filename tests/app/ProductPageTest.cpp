/*
 * Checks ShowProductPageOnce against a real settings file in a temporary folder. Each case writes
 * the stored settings, says whether the fake shell has a browser and whether opening succeeds, and
 * then rereads the file with a fresh GuessSettingFile to see which version the run kept.
 */
#include "app/ProductPage.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingShell.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::RecordingShell;
using testing::TempDir;

// The product page greets each version once, on a desktop that can show it.
TEST(ProductPage, OpensAtTheFirstStartOfEachVersionWhereABrowserCanShowIt)
{
    struct Case {
        const char* name;
        const char* settings;  // harkwell.ini before the start
        // browser becomes the shell's hasWebBrowser, opens is what the open callback answers, and
        // opened is the result ShowProductPageOnce must give.
        bool browser, opens;
        bool opened;
        const char* shownAfter;
    };
    const Case cases[] = {
        {"first start", "note-guess=1\n", true, true, true, "1.0"},
        {"same version again", "product-page=1.0\n", true, true, false, "1.0"},
        {"a new version", "product-page=0.9\n", true, true, true, "1.0"},
        {"no web browser", "", false, true, false, ""},
        {"the browser does not start", "", true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = (dir.Path() / "harkwell.ini").string();
        std::ofstream(path, std::ios::binary) << c.settings;
        RecordingMessageSink messages;
        GuessSettingFile settings(path, messages);
        RecordingShell shell;
        shell.hasWebBrowser = c.browser;
        int opens = 0;
        // The comma expression counts each call before answering c.opens, so the test sees both
        // how often opening was tried and what it returned.
        EXPECT_EQ(ShowProductPageOnce(settings, shell, [&] { return ++opens, c.opens; }), c.opened);
        // The opener is asked only when there is a browser and the stored version is not 1.0, so
        // the failing-browser case counts 1 while the same-version and no-browser cases count 0.
        EXPECT_EQ(opens, c.browser && std::string(c.settings) != "product-page=1.0\n" ? 1 : 0);

        GuessSettingFile again(path, messages);
        // A failed open leaves the version unrecorded ("" here), so the next start offers the page
        // again.
        EXPECT_EQ(again.ProductPageShown(), c.shownAfter) << "the next start reads what this one kept";
        EXPECT_EQ(again.NoteGuessOn(), std::string(c.settings) == "note-guess=1\n") << "the other settings stay";
        EXPECT_TRUE(messages.messages.empty());
    }
}

}  // namespace
}  // namespace harkwell
