/*
 * Tests for the copy-down window, run through a fixture that starts it in a temporary directory
 * against fakes for the file prompt, message sink, shell, MIDI and wave outputs and timers. Each
 * test clicks and drags on button and picture hosts picked by index. It then checks the state that
 * the window, its pictures, the area panel and the analyze dialog expose, along with the setup.ini
 * and line.dat files written to that directory. Several tests destroy the window and call Start
 * again to check what those files bring back. The plain TEST cases check the play-setting dialog,
 * the about dialog and the product page on their own.
 */
#include "app/ui/CAboutDlg.h"
#include "app/ui/CCopyDownApp.h"
#include "app/ui/CCopyDownDlg.h"
#include "app/ui/CPlaySettingDlg.h"

#include "analysis/ui/CAnalyzeDlg.h"
#include "areas/ui/CAreaDlg.h"
#include "audio/ui/CWavePicture.h"
#include "audio/WaveFileWriter.h"
#include "widgets/ui/COffScreenPicture.h"

#include "app/ui/MainWindowFixture.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/ManualTimerService.h"
#include "fakes/RecordingMidiPort.h"
#include "fakes/MouseActions.h"
#include "fakes/ModalWatcher.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingShell.h"
#include "fakes/ScriptedFilePrompt.h"
#include "fakes/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>
#include <filesystem>

namespace harkwell {
namespace {

using testing::Click;
using testing::Drag;

using testing::RecordingMessageSink;

using testing::WriteTune;

// Adds helpers that compare the markers a picture holds with a list of bar lines built by the code
// under test.
class CCopyDownDlgTest : public testing::MainWindowFixture {
protected:
    // Keeps the order of the lines and turns each one into a marker, casting its position to a
    // 32-bit frame and keeping its colour.
    static std::vector<CWavePicture::Marker> Expected(const std::vector<BarLine>& lines)
    {
        std::vector<CWavePicture::Marker> markers;
        for (const auto& line : lines) markers.push_back({static_cast<std::uint32_t>(line.position), line.colour});
        return markers;
    }

    // The size check is an ASSERT, so the helper returns before indexing when the counts differ.
    // Each mismatch is reported with its index.
    static void ExpectMarkers(const std::vector<CWavePicture::Marker>& actual, const std::vector<BarLine>& lines)
    {
        const auto expected = Expected(lines);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].frame, expected[i].frame) << i;
            EXPECT_EQ(actual[i].colour, expected[i].colour) << i;
        }
    }
};

TEST_F(CCopyDownDlgTest, WalksFromATuneToABarAndBackAfterARestart)
{
    // 441000 frames; the analyze stretch reports 44100 Hz later, so this is a ten-second tune.
    const std::string tune = WriteTune(dir_, "tune.wav", 441000);
    auto window = Start();
    EXPECT_EQ(window->Guidance(), "Load a tune for copying down.\n\rLoad WAV file or CD Track.");

    LoadThroughThePrompt(*window, tune);
    ASSERT_TRUE(window->TuneLoaded());
    ASSERT_EQ(prompt_.requests.size(), 1u);
    EXPECT_EQ(prompt_.requests[0].defaultExtension, "wav");
    EXPECT_EQ(window->TuneFrames(), 441000u);
    EXPECT_EQ(window->Setup().tunePath, tune);

    // Marked from right to left: the same stretch as from left to right.
    Drag(window->TunePictureHost(), 300, 100);
    // The tune picture maps 880 pixels over all frames using integer division: 441000*100/880 =
    // 50113 and 441000*300/880 = 150340.
    EXPECT_EQ(window->Mark().start, 441000u * 100 / 880);
    EXPECT_EQ(window->Mark().end, 441000u * 300 / 880);
    EXPECT_EQ(window->Guidance(), "Click Play button to play area.\n\rStart copying down after mark is set.");

    // Copy Down hands the mark to the area panel as its stretch and adds a single area to the
    // tune's list in slot 0, in the current colour and with the default name.
    Click(window->ButtonHost(4));  // Copy Down
    CAreaDlg& panel = window->AreaPanel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.Stretch().dataStart, window->Mark().start);
    EXPECT_EQ(panel.Stretch().dataLength, window->Mark().end - window->Mark().start);
    ASSERT_EQ(window->Pictures().Areas(0)->size(), 1u);
    EXPECT_EQ((*window->Pictures().Areas(0))[0].colour, kCurrentColour);
    EXPECT_EQ((*window->Pictures().Areas(0))[0].name, "Undefined Name");
    EXPECT_EQ(window->Pictures().Frames(1), panel.Stretch().dataLength);

    // The panel's selection is relative to its stretch, so the stretch that Analyze (button 10)
    // takes starts at the panel's dataStart plus the selection start.
    Drag(panel.PictureHost(), 100, 500);
    Click(window->ButtonHost(10));  // Analyze
    CAnalyzeDlg& analyze = window->AnalyzeDialog();
    EXPECT_TRUE(analyze.isVisible());
    EXPECT_EQ(analyze.Stretch().dataStart, panel.Stretch().dataStart + panel.Selection().start);
    EXPECT_EQ(analyze.Stretch().dataLength, panel.Selection().end - panel.Selection().start);
    EXPECT_EQ(analyze.Stretch().sampleRate, 44100u);
    EXPECT_EQ(analyze.Grid().LengthAt(0), 16) << "the bar starts as one whole rest";
    ASSERT_EQ(window->Pictures().Areas(1)->size(), 1u);
    EXPECT_EQ(window->Pictures().Frames(2), analyze.Stretch().dataLength);

    Drag(analyze.PictureHost(), 50, 250);
    const std::uint32_t pieceStart = analyze.Stretch().dataStart + analyze.Selection().start;
    const std::uint32_t pieceWidth = analyze.Selection().end - analyze.Selection().start;
    // 4410 frames is a tenth of a second at 44100 Hz.
    ASSERT_GE(pieceWidth, 4410u);
    // Add Separator makes separator 1 start at the analysed piece, and Base Width gives it the
    // piece's width. Separator 0 keeps its base of 22050 frames, which is half a second at 44100
    // Hz.
    Click(window->ButtonHost(21));  // Add Separator
    Click(window->ButtonHost(20));  // Base Width
    const SeparatorTable& separators = window->Setup().separators;
    ASSERT_EQ(separators.separatorCount, 2);
    EXPECT_EQ(separators.start[1], static_cast<std::int32_t>(pieceStart));
    EXPECT_EQ(separators.baseLength[1], static_cast<std::int32_t>(pieceWidth));
    EXPECT_EQ(separators.baseLength[0], 22050);

    // The expected lines come from the same functions with the same arguments, so these checks
    // show that all three pictures were refreshed after the separator change; they do not test the
    // line arithmetic itself.
    ExpectMarkers(window->Pictures().Markers(0), TuneBarLines(separators, 441000, 1024));
    ExpectMarkers(window->Pictures().Markers(1), StretchBarAndBeatLines(separators, panel.Stretch().dataStart, panel.Stretch().dataLength, 1024));
    ExpectMarkers(window->Pictures().Markers(2),
                  StretchBarAndBeatLines(separators, analyze.Stretch().dataStart, analyze.Stretch().dataLength, 1024));

    Click(window->ButtonHost(0));  // Close
    // Polls for up to 2000 ms while processing events, because the window does not have to hide
    // within the click itself.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 2000);
    // Destroying the window finishes whatever it writes on the way out before the file sizes are
    // read.
    window.reset();
    // This is the same size as after a first run with nothing loaded, so the size of setup.ini
    // does not depend on its content.
    EXPECT_EQ(std::filesystem::file_size(dir_.File("setup.ini")), 4376u);
    // One area in each list: the copied-down stretch, the analysed piece, the selection.
    EXPECT_EQ(std::filesystem::file_size(dir_.File("line.dat")), 12u + 3u * 44u);

    // Starts again over the same directory: the saved tune path loads the tune again, and line.dat
    // restores one area in each list.
    auto again = Start();
    ASSERT_TRUE(again->TuneLoaded());
    EXPECT_EQ(again->Setup().separators.separatorCount, 2);
    ASSERT_EQ(again->Pictures().Areas(0)->size(), 1u);
    // The area comes back in kDoneColour rather than kCurrentColour, so which stretch is current
    // is not carried across a restart.
    EXPECT_EQ((*again->Pictures().Areas(0))[0].colour, kDoneColour);
    EXPECT_EQ(again->Pictures().Areas(1)->size(), 1u);
    EXPECT_EQ(again->Pictures().Areas(2)->size(), 1u);
    // GoogleTest evaluates the streamed text only when the check fails, so front() is reached only
    // when the list is not empty.
    EXPECT_TRUE(messages_.messages.empty()) << messages_.messages.front().text;
    EXPECT_TRUE(shell_.urls.empty());
}

TEST_F(CCopyDownDlgTest, TheTitleNamesTheTuneEscapeAndEnterLeaveTheWindowAndTheCloseBoxSavesAndEndsIt)
{
    auto window = Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Copy Down Tool"));
    LoadThroughThePrompt(*window, WriteTune(dir_, "tune.wav", 44100));
    // The title is the file name, an en dash and the program name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("tune.wav \u2013 Copy Down Tool"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    // The file is still absent, so neither key went down the save path that closing takes.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("setup.ini")));

    window->close();
    // Waits for up to 5000 ms, since hiding after close() happens during event processing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000)) << "the close box is Close";
    EXPECT_TRUE(std::filesystem::exists(dir_.File("setup.ini"))) << "the work was saved before the window went";
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CCopyDownDlgTest, CopyDownNeedsAWideEnoughMarkAndKeepsTheAreasName)
{
    // 88000 frames: zoom 20 shows 4400 (5 a pixel), zoom 25 shows 3520 (4 a pixel).
    const std::string tune = WriteTune(dir_, "tune.wav", 88000);
    auto window = Start();
    LoadThroughThePrompt(*window, tune);
    CWavePicture& pictures = window->Pictures();
    // setSliderPosition does not emit sliderReleased, so the signal is emitted by hand to make the
    // window apply the new zoom.
    const auto zoomTo = [&](int zoom) {
        window->ZoomBar()->setSliderPosition(zoom);
        emit window->ZoomBar()->sliderReleased();
    };

    // 2755 frames is too narrow; 2756 is enough.
    zoomTo(20);
    // At zoom 20 a pixel is 5 frames: 551*5 = 2755 frames.
    Drag(window->TunePictureHost(), 0, 551);
    ASSERT_EQ(window->Mark().end - window->Mark().start, 2755u);
    Click(window->ButtonHost(4));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Area is too narrow."});
    // The one area already in the list is the mark's own selection; no copied-down area was added.
    EXPECT_EQ(pictures.Areas(0)->size(), 1u) << "only the selection";

    zoomTo(25);
    // At zoom 25 a pixel is 4 frames: 689*4 = 2756 frames, the narrowest width that is accepted.
    Drag(window->TunePictureHost(), 0, 689);
    ASSERT_EQ(window->Mark().end - window->Mark().start, 2756u);
    // An area with exactly the mark's bounds already exists, so copying down reuses it. Doing so
    // twice still leaves one area, keeps its name and switches it to the current colour.
    ASSERT_TRUE(pictures.AddArea(0, window->Mark().start, window->Mark().end, kDoneColour, "Aメロ"));
    Click(window->ButtonHost(4));
    Click(window->ButtonHost(4));
    ASSERT_EQ(pictures.Areas(0)->size(), 1u);
    EXPECT_EQ((*pictures.Areas(0))[0].name, "Aメロ");
    EXPECT_EQ((*pictures.Areas(0))[0].colour, kCurrentColour);
    // The only message is the earlier "too narrow" one; the reused area raised none.
    EXPECT_EQ(messages_.messages.size(), 1u);
}

TEST_F(CCopyDownDlgTest, AMarkFromALongerTuneIsCutToTheNewOne)
{
    const std::string longTune = WriteTune(dir_, "long.wav", 4 * 44100);
    const std::string shortTune = WriteTune(dir_, "short.wav", 44100);
    auto window = Start();
    LoadThroughThePrompt(*window, longTune);
    // On the 4-second tune these pixels lie at about 120000 to 174000 frames, well past the 44100
    // frames of the short tune.
    Drag(window->TunePictureHost(), 600, 870);
    LoadThroughThePrompt(*window, shortTune);
    ASSERT_EQ(window->TuneFrames(), 44100u);
    Click(window->ButtonHost(4));
    // The whole mark lies past the short tune's end: nothing is left of it.
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Area is too narrow."});
    // The mark's end is cut to at most the short tune's last frame.
    EXPECT_LE(window->Mark().end, 44099u);
}

TEST_F(CCopyDownDlgTest, ATuneThatIsGoneAtStartLeavesItsAreasOnDisk)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 2 * 44100);
    {
        auto window = Start();
        LoadThroughThePrompt(*window, tune);
        Drag(window->TunePictureHost(), 100, 800);
        Click(window->ButtonHost(4));
    }
    // A snapshot of line.dat taken after the first run, used to compare against after a start
    // without the tune.
    const auto areas = testing::ReadBytes(dir_.File("line.dat"));
    ASSERT_GT(areas.size(), 12u);
    // Moving the file away makes the saved tune path point at nothing.
    std::filesystem::rename(tune, dir_.File("moved.wav"));
    {
        auto window = Start();
        EXPECT_FALSE(window->TuneLoaded());
        EXPECT_EQ(window->Guidance(), "Load a tune for copying down.\n\rLoad WAV file or CD Track.");
    }
    // line.dat is byte for byte unchanged, so a start that fails to load the tune does not rewrite
    // or clear its areas.
    EXPECT_EQ(testing::ReadBytes(dir_.File("line.dat")), areas);
    std::filesystem::rename(dir_.File("moved.wav"), tune);
    // With the file back at its old path, the saved areas are shown again.
    auto back = Start();
    EXPECT_EQ(back->Pictures().Areas(0)->size(), 1u);
}

TEST_F(CCopyDownDlgTest, AFirstRunLeavesBothWorkFiles)
{
    // Creates a window and destroys it at once, with no tune loaded.
    Start().reset();
    EXPECT_EQ(std::filesystem::file_size(dir_.File("setup.ini")), 4376u);
    // With no areas, line.dat holds only its 12-byte header.
    EXPECT_EQ(std::filesystem::file_size(dir_.File("line.dat")), 12u);
}

TEST_F(CCopyDownDlgTest, WithoutASynthTheWindowStartsQuietlyAndSaysSoOnceAtFirstUse)
{
    // Makes opening the built-in synth fail.
    midiOut_.failingDevices = {MidiOutDevices::kBuiltInSynth};
    auto window = Start();
    // Starting the window does not try to open any MIDI device.
    EXPECT_TRUE(midiOut_.openAttempts.empty());
    EXPECT_TRUE(messages_.messages.empty());
    // Port() is asked for twice, but the asserts below expect one open attempt and one message, so
    // a failed open is remembered rather than retried.
    EXPECT_EQ(window->Synth().Port(), nullptr);
    EXPECT_EQ(window->Synth().Port(), nullptr);
    EXPECT_EQ(midiOut_.openAttempts, std::vector<int>{MidiOutDevices::kBuiltInSynth});
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"MDCT07000001 Can not open Midi device!"});
}

TEST_F(CCopyDownDlgTest, TheWindowsSynthIsClosedWithTheWindow)
{
    auto window = Start();
    // The first call to Port() opens the device.
    ASSERT_NE(window->Synth().Port(), nullptr);
    EXPECT_EQ(midiOut_.openPorts, 1);
    window.reset();
    // Destroying the window closes the port exactly once.
    EXPECT_EQ(midiOut_.openPorts, 0);
    EXPECT_EQ(midiOut_.closes, 1);
}

TEST_F(CCopyDownDlgTest, PlayStartsAndStopsAStretchWithItsLeadIn)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 100'000);
    auto window = Start();
    LoadThroughThePrompt(*window, tune);

    // Plays frames 1000 to 45100 at normal speed, which is 44100 frames.
    window->TogglePlay(PlayMode::Main, 1000, 45100, 1.0);
    EXPECT_TRUE(window->IsPlaying());
    EXPECT_EQ(window->PlayFrames(), 46148u) << "44100 frames and 2048 of silence";
    // The play button's caption keeps its two leading spaces.
    EXPECT_EQ(window->ButtonCaption(2), "  Stop");
    EXPECT_EQ(window->Guidance(),
              "Mark area for copying down.\n\rDevide several bars and work with one at one time.\n\rPlaying a tune now.");

    // Pressing the area panel's Play while the tune plays only reports "Now playing."; the main
    // playback keeps going.
    Click(window->ButtonHost(8));  // the area panel's Play
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Now playing."});
    EXPECT_TRUE(window->IsPlaying());

    // Button 2 toggles the playback off and closes the wave output once.
    Click(window->ButtonHost(2));
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(window->ButtonCaption(2), "  Play");
    EXPECT_EQ(waveOut_.closes, 1);
}

TEST_F(CCopyDownDlgTest, WithoutAMarkPlayTakesTheWholeTuneToItsEnd)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 20'000);
    auto window = Start();
    LoadThroughThePrompt(*window, tune);
    Click(window->ButtonHost(2));
    ASSERT_TRUE(window->IsPlaying());
    // With no mark the whole tune plays: 20000 frames plus the 2048-frame silent lead-in.
    EXPECT_EQ(window->PlayFrames(), 20'000u + 2048u);

    // The sound output's clock runs in real time until the player reports the end.
    for (int i = 0; i < 1000 && window->IsPlaying(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waveOut_.Advance(441);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(window->ButtonCaption(2), "  Play");
    // The recorded bytes are read back as 16-bit samples, two bytes each.
    std::vector<std::int16_t> played(waveOut_.played.size() / 2);
    std::memcpy(played.data(), waveOut_.played.data(), played.size() * 2);
    ASSERT_GE(played.size(), 22'048u);
    // The first 2048 samples are the silent lead-in, and the tune after it is not all zeros.
    EXPECT_TRUE(std::all_of(played.begin(), played.begin() + 2048, [](std::int16_t s) { return s == 0; }));
    EXPECT_NE(std::count(played.begin() + 2048, played.begin() + 22'048, 0), 20'000);
}

TEST_F(CCopyDownDlgTest, TheAnalyzeDialogPlaysAtTheChosenSpeed)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 200'000);
    auto window = Start();
    LoadThroughThePrompt(*window, tune);
    Drag(window->TunePictureHost(), 100, 800);
    Click(window->ButtonHost(4));
    Drag(window->AreaPanel().PictureHost(), 100, 700);
    Click(window->ButtonHost(10));

    // The play setting: "3/4 Slow" with its one button.
    testing::AnswerNextModal<CPlaySettingDlg>([](CPlaySettingDlg* setting) {
        EXPECT_EQ(setting->SpeedList()->currentText(), "Standard");
        setting->SpeedList()->setCurrentIndex(1);
        setting->Set();
    });
    // Button 24 opens the play setting for the analyze dialog.
    Click(window->ButtonHost(24));
    EXPECT_EQ(window->Setup().playSpeed, 0.75);

    const std::uint32_t stretch = window->AnalyzeDialog().Stretch().dataLength;
    Click(window->ButtonHost(16));
    ASSERT_TRUE(window->IsPlaying());
    // A slower speed stretches the output frames. For example, a stretch of 44100 frames plus the
    // 2048 lead-in gives 46148/0.75, about 61531 frames, and the check allows 5% either way.
    const double expected = (stretch + 2048) / 0.75;
    EXPECT_NEAR(window->PlayFrames(), expected, 0.05 * expected) << "a slower play lasts 4/3 as long";
    Click(window->ButtonHost(16));
    EXPECT_FALSE(window->IsPlaying());
}

TEST_F(CCopyDownDlgTest, APlayThatCannotStartLeavesNothingPlaying)
{
    const std::string tune = WriteTune(dir_, "tune.wav", 20'000);
    auto window = Start();
    LoadThroughThePrompt(*window, tune);
    // Makes the fake output refuse the format, so starting playback fails.
    waveOut_.supports = false;
    Click(window->ButtonHost(2));
    // The message carries the format that was asked for: device -1, 44100 Hz, 16 bits and one
    // channel.
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"オーディオデバイスがないか、サポートされていないフォーマットです。 [device -1, 44100 Hz, 16 bits, 1 channel(s): no output device]"});
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(window->ButtonCaption(2), "  Play");
}

TEST(CPlaySettingDlg, KeepsASpeedThatIsNotInTheList)
{
    ListeningSettings listening;
    listening.speed = 1.23;  // not even on the fine control's steps
    // A speed of 1.23 matches no list entry, so the list shows no selection (index -1), and Set
    // leaves the speed as it was.
    CPlaySettingDlg setting(nullptr, listening);
    EXPECT_EQ(setting.SpeedList()->currentIndex(), -1);
    setting.Set();
    EXPECT_EQ(listening.speed, 1.23);
}

TEST(CAboutDlg, NamesTheProgramAndItsVersion)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Harkwellのﾊﾞｰｼﾞｮﾝ情報"));
    QStringList texts;
    // Collects the text of every label in the dialog, so the test does not depend on which label
    // shows the version.
    for (const QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Harkwell Version 1.0")));
}

TEST(ProductPage, OpensTheShippedPageFromAFile)
{
    testing::TempDir cache;
    // Points the cache directory at a temporary directory, so OpenProductPage writes the page file
    // there.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.Path().string()));
    testing::RecordingShell shell;
    ASSERT_TRUE(OpenProductPage(shell));
    ASSERT_EQ(shell.urls.size(), 1u);
    const std::string prefix = "file://";
    ASSERT_EQ(shell.urls[0].rfind(prefix, 0), 0u);
    const auto page = testing::ReadBytes(shell.urls[0].substr(prefix.size()));
    EXPECT_NE(std::string(page.begin(), page.end()).find("Harkwell helps you write a tune down by ear"), std::string::npos);
    // Clears the variable again so that later tests do not see it.
    qunsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace harkwell

namespace harkwell {
namespace {

// Uses the shared fixture unchanged.
class PlayScoreTest : public testing::MainWindowFixture {};

TEST_F(PlayScoreTest, PlayScoreStartsAndStopsTheWrittenBar)
{
    auto window = Start();
    LoadThroughThePrompt(*window, testing::WriteTune(dir_, "tune.wav", 441000));
    testing::Drag(window->TunePictureHost(), 100, 800);
    testing::Click(window->ButtonHost(4));
    testing::Drag(window->AreaPanel().PictureHost(), 100, 700);
    testing::Click(window->ButtonHost(10));

    // Button 22 is Play Score, which plays the written bar through MIDI.
    testing::Click(window->ButtonHost(22));
    EXPECT_TRUE(window->IsScorePlaying());
    EXPECT_EQ(window->ButtonCaption(22), "  Stop");
    testing::Click(window->ButtonHost(22));
    EXPECT_EQ(window->ButtonCaption(22), "Play Score") << "never a second \"  Play\" beside the wave's";
    // Stopping completes during event processing, so events are processed for up to 100 rounds
    // until the score reports that it has stopped.
    for (int i = 0; i < 100 && window->IsScorePlaying(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(window->IsScorePlaying());
    // No note is left sounding once the score stops.
    EXPECT_TRUE(midiOut_.SoundingNotes().empty());
    EXPECT_TRUE(messages_.messages.empty());

    // Sync Play starts both and reads "  Stop"; pressed again, it stops both halves.
    testing::Click(window->ButtonHost(23));
    EXPECT_TRUE(window->IsPlaying());
    EXPECT_TRUE(window->IsScorePlaying());
    EXPECT_EQ(window->ButtonCaption(16), "  Stop");
    EXPECT_EQ(window->ButtonCaption(23), "  Stop");
    EXPECT_EQ(window->ButtonCaption(22), "Play Score");
    testing::Click(window->ButtonHost(23));
    for (int i = 0; i < 100 && window->IsScorePlaying(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_FALSE(window->IsScorePlaying());
    EXPECT_EQ(window->ButtonCaption(16), "  Play");
    EXPECT_EQ(window->ButtonCaption(23), "Sync Play");
    EXPECT_EQ(window->ButtonCaption(22), "Play Score");
    EXPECT_TRUE(midiOut_.SoundingNotes().empty());

    // While the bar plays alone, Sync Play is refused.
    testing::Click(window->ButtonHost(22));
    // Records the count of wave-output closes so the next check can show that the refused Sync
    // Play neither started nor stopped the wave output.
    const int closes = waveOut_.closes;
    testing::Click(window->ButtonHost(23));
    EXPECT_FALSE(window->IsPlaying());
    EXPECT_EQ(waveOut_.closes, closes);
    testing::Click(window->ButtonHost(22));
    for (int i = 0; i < 100 && window->IsScorePlaying(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(window->IsScorePlaying());
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell
