/*
 * Calls cli::RunCli, cli::ChooseLanguage and the English message translation directly in the test
 * process instead of starting the program. Capture gives RunCli in-memory FILE streams for its
 * output and error text. RunInProcess turns a string vector into the char* vector that RunCli
 * takes, and a RecordingMessageSink collects the messages a command reports.
 */
#include "Cli.h"
#include "EnglishMessages.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace harkwell {
namespace {

using testing::TempDir;
using testing::WavBuilder;

// An in-memory stream whose text can be read once it is closed.
class Capture {
public:
    // open_memstream updates data_ and size_ on each flush and on close; both are declared before
    // file_, so they are already initialised when this call receives their addresses.
    Capture() : file_(open_memstream(&data_, &size_)) {}
    ~Capture()
    {
        // The stream is closed before the buffer is freed, because fclose can still write the
        // final buffer pointer into data_.
        if (file_ != nullptr) std::fclose(file_);
        std::free(data_);
    }
    std::FILE* get() const { return file_; }
    std::string Text()
    {
        // The flush makes data_ and size_ cover everything written so far.
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

struct Outcome {
    int code;
    std::string out, err;
};

// The arguments are taken by value, so each data() pointer stays valid and writable until RunCli
// returns; the list starts at the command, with no program name before it.
Outcome RunInProcess(std::vector<std::string> arguments, testing::RecordingMessageSink& sink)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    Capture out, err;
    const int code = cli::RunCli(pointers, sink, out.get(), err.get());
    return {code, out.Text(), err.Text()};
}

TEST(RunCli, UsageGoesToTheGivenStreamWithTheProcessExitCodes)
{
    testing::RecordingMessageSink sink;
    // Covers empty arguments, missing or extra operands, an unknown command and a speed that is
    // not a number.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"info"}, {"info", "a", "b"}, {"play"}, {"stretch", "a"},
                                               {"stretch", "a", "fast", "b"}, {"analyze", "a", "1"}}) {
        const Outcome outcome = RunInProcess(arguments, sink);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("usage: harkwell-cli"), std::string::npos);
    }
    // Usage errors go to the error stream only and never through the sink.
    EXPECT_TRUE(sink.messages.empty());
}

TEST(RunCli, RunsACommandThroughTheSinkAndStreams)
{
    TempDir dir;
    const std::string path = dir.File("tune.wav");
    // Two 16-bit mono samples at 8000 Hz, so info reports two frames.
    testing::WriteBytes(path, WavBuilder().Riff().Format(1, 8000, 16).Chunk("data", WavBuilder::Samples16({1, 2})).Build());
    testing::RecordingMessageSink sink;
    Outcome outcome = RunInProcess({"info", path}, sink);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_NE(outcome.out.find("frames=2\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "");

    outcome = RunInProcess({"info", dir.File("missing.wav")}, sink);
    EXPECT_EQ(outcome.code, 1);
    // A refusal goes through the sink; the first call added nothing, so this is the only message.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"file is not found"});
}

}  // namespace
}  // namespace harkwell

namespace harkwell {
namespace {

TEST(CliLanguage, EnglishUnlessALeadingOptionAsksForTheProgramsOwnTexts)
{
    struct Case {
        std::vector<std::string> arguments;
        bool english, understood;
        std::size_t rest;
    };
    // Only a leading --lang is honoured, and "rest" counts the arguments left for the command. An
    // unknown language, or --lang with no value, is not understood and falls back to English. A
    // --lang after the command stays among the command's arguments.
    for (const Case& c : {Case{{"info", "a.wav"}, true, true, 2}, Case{{"--lang", "ja", "info", "a.wav"}, false, true, 2},
                          Case{{"--lang", "en", "info"}, true, true, 1}, Case{{"--lang", "fr", "info"}, true, false, 1},
                          Case{{"--lang"}, true, false, 0}, Case{{"info", "--lang", "ja"}, true, true, 3}}) {
        std::vector<char*> pointers;
        for (const std::string& argument : c.arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
        const cli::LanguageChoice choice = cli::ChooseLanguage(pointers);
        EXPECT_EQ(choice.english, c.english) << c.arguments.size();
        EXPECT_EQ(choice.understood, c.understood) << c.arguments.size();
        EXPECT_EQ(choice.rest.size(), c.rest) << c.arguments.size();
    }
}

TEST(CliLanguage, MessagesAreShownInTheirEnglishWithTheirDetailsKept)
{
    testing::RecordingMessageSink shown;
    cli::EnglishMessageSink english(shown);
    // The text before the bracketed detail is translated and the detail is kept unchanged; a text
    // with no translation passes through as it is.
    english.Show("ファイルの作成に失敗しました。 [/x: No such file or directory]", MessageKind::Plain);
    english.Show("Not a marked text.", MessageKind::Plain);
    ASSERT_EQ(shown.messages.size(), 2u);
    EXPECT_EQ(shown.messages[0].text, "Could not create the file. [/x: No such file or directory]");
    EXPECT_EQ(shown.messages[1].text, "Not a marked text.");
    // The printf-style conversions in a translated text become the numbered placeholders %1 and
    // %2, in order.
    EXPECT_EQ(cli::EnglishText("harkwell::Separators", "開始位置 %03u 秒  %d bpm"), "Start %1  %2 bpm");
}

}  // namespace
}  // namespace harkwell
