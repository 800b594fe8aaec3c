#pragma once

#include "common/FilePrompt.h"
#include "common/MessageSink.h"
#include "transcription/Transcription.h"
#include "widgets/ui/CButtonFamily.h"

#include <QDialog>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace harkwell {

class CScorePicture;
class COffScreenPicture;

// The score window: the whole tune on one page. A click on a bar opens it
// in the analyze dialog; Play Score plays the written score from the chosen
// bar, Sync Play plays it there together with the recording; Export...
// writes the score as MusicXML or as a MIDI file, by the name's ending.
class CScoreWindow : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void(std::size_t measure)> openBar;    // the bar was clicked
        std::function<void(std::size_t measure)> playScore;  // plays from the bar, or stops
        std::function<void(std::size_t measure)> syncPlay;   // the same, with the recording
    };
    // The window's buttons, by tag.
    enum Button { kPlayScore = 0, kSyncPlay = 1, kExport = 2, kClose = 3 };

    CScoreWindow(QWidget* parent, FilePrompt& prompt, MessageSink& messages, Hooks hooks);
    ~CScoreWindow() override;

    // The work as it now stands; the chosen bar stays chosen.
    void ShowWork(const Transcription& work);
    // No tune is loaded: an empty page.
    void ShowNoTune();
    // The captions of the play buttons follow what plays.
    void ShowPlaying(bool score, bool synced);
    // Asks for a file and writes the score into it.
    void Export();

    CScorePicture& Picture() { return *picture_; }
    QScrollArea* Scroller() { return scroller_; }
    COffScreenPicture* ButtonHost(Button button) { return hosts_.at(static_cast<std::size_t>(button)); }
    QString ButtonCaption(Button button) const { return buttons_->Caption(button); }
    QString GuidanceText() const;

private:
    void OnButton(std::uint32_t tag);
    // The bar to play from: the chosen one, else the first.
    std::size_t PlayFrom() const;

    FilePrompt& prompt_;
    MessageSink& messages_;
    Hooks hooks_;
    QScrollArea* scroller_;
    CScorePicture* picture_;
    QLabel* guidance_;
    std::unique_ptr<CButtonFamily> buttons_;
    std::vector<COffScreenPicture*> hosts_;
};

}  // namespace harkwell
