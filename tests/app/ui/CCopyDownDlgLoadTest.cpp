// Loading a tune in the main window: the file dialog's filters, a slow load
// that shows its progress and may be cancelled, and a tune of any format
// that comes back at start-up.
#include "app/ui/CCopyDownDlg.h"
#include "app/ui/CLoadProgressDialog.h"
#include "audio/ui/CWavePicture.h"

#include "app/ui/MainWindowFixture.h"
#include "fakes/ModalWatcher.h"
#include "fakes/MouseActions.h"

#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace harkwell {
namespace {

using testing::AnswerNextModal;
using testing::Click;
using testing::Drag;
using testing::WriteTune;

class CCopyDownDlgLoadTest : public testing::MainWindowFixture {
protected:
    // A file the WAV reader leaves to the decoder.
    std::string NotAWav(const std::string& name)
    {
        const std::string path = dir_.File(name);
        testing::WriteBytes(path, {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0});
        return path;
    }

    // Two seconds of a tone as an MP3 of the `ffmpeg` program.
    std::string WriteMp3(const std::string& name)
    {
        const std::string path = dir_.File(name);
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=2:sample_rate=44100 "
                                    "-c:a libmp3lame -b:a 128k '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    void WriteSetup(const std::string& tunePath)
    {
        SetupData setup;
        setup.tunePath = tunePath;
        const SetupData::Bytes bytes = setup.Serialize();
        testing::WriteBytes(dir_.File("setup.ini"), {bytes.begin(), bytes.end()});
    }
};

TEST_F(CCopyDownDlgLoadTest, TheFileDialogOffersEverySoundFileFirstAndWavFilesSecond)
{
    auto window = Start();
    LoadThroughThePrompt(*window, WriteTune(dir_, "tune.wav", 1000));
    ASSERT_EQ(prompt_.requests.size(), 1u);
    const std::vector<FileFilter>& filters = prompt_.requests[0].filters;
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, "audio files");
    for (const char* pattern : {"*.mp3", "*.m4a", "*.aac", "*.flac", "*.ogg", "*.opus", "*.aiff", "*.wav", "*.mp4"})
        EXPECT_NE(std::find(filters[0].patterns.begin(), filters[0].patterns.end(), pattern), filters[0].patterns.end())
            << pattern;
    EXPECT_EQ(filters[1].description, "wave files");
    EXPECT_EQ(filters[1].patterns, std::vector<std::string>{"*.wav"});
}

TEST_F(CCopyDownDlgLoadTest, ASlowLoadShowsItsProgressKeepsTheWindowGoingAndMayBeCancelled)
{
    const std::string first = WriteTune(dir_, "first.wav", 44100);
    const std::string slow = NotAWav("slow.mp3");
    auto window = Start();
    LoadThroughThePrompt(*window, first);
    Drag(window->TunePictureHost(), 100, 300);
    Click(window->ButtonHost(4));  // Copy Down: an area worth keeping
    const std::size_t areas = window->Pictures().Areas(0)->size();
    ASSERT_EQ(areas, 1u);
    decoder_.Close();

    // Cancelled: the tune and its work stay as they were, without a word.
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start(5);
    bool shown = false;
    AnswerNextModal<QProgressDialog>([&](QProgressDialog* dialog) {
        shown = true;
        EXPECT_TRUE(dialog->labelText().contains(QStringLiteral("slow.mp3"))) << dialog->labelText().toStdString();
        dialog->cancel();
    });
    LoadThroughThePrompt(*window, slow);
    EXPECT_TRUE(shown) << "a load of more than half a second shows its progress";
    EXPECT_GT(ticks, 0) << "the window's events go on while the tune loads";
    EXPECT_EQ(window->TuneFrames(), 44100u);
    EXPECT_EQ(window->Setup().tunePath, first);
    EXPECT_EQ(window->Pictures().Areas(0)->size(), areas);
    EXPECT_TRUE(messages_.messages.empty());

    // Let through: the new tune replaces the old one.
    shown = false;
    AnswerNextModal<QProgressDialog>([&](QProgressDialog* dialog) {
        shown = true;
        EXPECT_TRUE(dialog->isVisible());
        decoder_.Open();
    });
    LoadThroughThePrompt(*window, slow);
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->TuneFrames(), decoder_.frames);
    EXPECT_EQ(window->Setup().tunePath, slow);
    EXPECT_EQ(window->Pictures().Areas(0)->size(), 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CCopyDownDlgLoadTest, AnMp3TuneComesBackAtStartUpAndACancelledOneKeepsItsWork)
{
    const std::string mp3 = WriteMp3("song.mp3");
    WriteSetup(mp3);
    {
        auto window = Start();
        ASSERT_TRUE(window->TuneLoaded());
        EXPECT_NEAR(window->TuneFrames(), 88200.0, 1152.0);
        EXPECT_TRUE(messages_.messages.empty());
        Drag(window->TunePictureHost(), 100, 300);
        Click(window->ButtonHost(4));  // Copy Down
    }

    // A slow start cancelled: the window opens empty and the work stays on disk for the next start.
    decoder_.Close();
    AnswerNextModal<QProgressDialog>([](QProgressDialog* dialog) { dialog->cancel(); });
    ::testing::internal::CaptureStderr();
    auto window = Start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(window->TuneLoaded());
    EXPECT_NE(err.find("the last tune was not loaded: " + mp3 + ": its loading was cancelled"), std::string::npos) << err;
    window.reset();
    SetupData setup;
    EXPECT_TRUE(SetupData::Parse(testing::ReadBytes(dir_.File("setup.ini")), setup));
    EXPECT_EQ(setup.tunePath, mp3);
    EXPECT_GT(testing::ReadBytes(dir_.File("line.dat")).size(), 12u) << "the area copied down is still there";
}

}  // namespace
}  // namespace harkwell
