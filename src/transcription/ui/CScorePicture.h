#pragma once

#include "score/StaffLayout.h"
#include "score/ui/CStaffInk.h"
#include "transcription/ScoreLayout.h"
#include "transcription/Transcription.h"
#include "transcription/TuneMeasures.h"

#include <QFont>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace harkwell {

// The whole tune on one page: its bars in order on systems of grand staves,
// drawn with the staff's artwork. Each bar shows its number, and its time
// signature and tempo where they change; written bars show their notes,
// bars not yet written a dim whole rest. A click on a bar chooses it.
class CScorePicture : public QWidget {
    Q_OBJECT

public:
    // Told the measure of the tune's plan that was clicked.
    using ChooseCallback = std::function<void(std::size_t measure)>;

    explicit CScorePicture(QWidget* parent = nullptr, ChooseCallback onChoose = {});

    // The work to show; a work without measures shows an empty page.
    void SetWork(const Transcription& work);
    // No tune: an empty page.
    void Clear();
    const Transcription& Work() const { return work_; }
    // The plan of the tune's measures, when it has any.
    const std::optional<MeasurePlan>& Plan() const { return plan_; }
    const ScoreLayout* Layout() const { return layout_.get(); }

    // The chosen bar, by its measure; it is shown lit.
    void Choose(std::optional<std::size_t> measure);
    std::optional<std::size_t> Chosen() const { return chosen_; }

    // Draws the systems that the band of the page crosses.
    void Paint(QPainter& painter, const QRect& area);
    // The whole page as a picture.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The staves and the page for the work and its plan as they now are.
    void Rebuild();
    void PaintSystem(QPainter& painter, const PlacedSystem& system);
    void PaintBar(QPainter& painter, const PlacedBar& bar);

    ChooseCallback onChoose_;
    Transcription work_;
    std::optional<MeasurePlan> plan_;  // points into work_
    std::unique_ptr<ScoreLayout> layout_;
    std::unique_ptr<StaffLayout> staff_;
    std::optional<std::size_t> chosen_;
    CStaffInk ink_;
    QFont numberFont_;     // bar numbers and tempo marks
    QFont signatureFont_;  // the digits of time signatures
};

}  // namespace harkwell
