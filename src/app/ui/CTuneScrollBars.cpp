/*
 * Builds the zoom and location bars with their labels on the window, turns each bar's slider
 * action into a ScrollAction for the TuneView, and passes the view's resulting zoom and first
 * visible frame to the targets. Tracking is off, so a thumb let go arrives as the extra action
 * kThumbReleased through the same handlers. A zoom change runs ApplyPositionBar, which derives the
 * location bar's range and page step from the view again. ShowStart and ApplyPositionBar do
 * nothing until SetTune reports a loaded tune.
 */
#include "app/ui/CTuneScrollBars.h"

#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace harkwell {

namespace {

// No QAbstractSlider::SliderAction has this value, so the sliderReleased lambdas can share the
// actionTriggered handlers.
constexpr int kThumbReleased = -1;

// SliderNoAction and any unknown value give nullopt, which the handlers ignore.
std::optional<ScrollAction> ScrollActionOf(int sliderAction)
{
    switch (sliderAction) {
    case kThumbReleased: return ScrollAction::ThumbReleased;
    case QAbstractSlider::SliderSingleStepSub: return ScrollAction::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollAction::LineRight;
    case QAbstractSlider::SliderPageStepSub: return ScrollAction::PageLeft;
    case QAbstractSlider::SliderPageStepAdd: return ScrollAction::PageRight;
    case QAbstractSlider::SliderToMinimum: return ScrollAction::FarLeft;
    case QAbstractSlider::SliderToMaximum: return ScrollAction::FarRight;
    case QAbstractSlider::SliderMove: return ScrollAction::ThumbTracking;
    default: return std::nullopt;
    }
}

// Scroll bar positions are int, but frame counts are uint32 and may pass INT32_MAX: 3000000000
// becomes 2147483647, and a negative value becomes 0.
int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT32_MAX)); }

}  // namespace

CTuneScrollBars::CTuneScrollBars(QWidget* window, Targets targets) : QObject(window), targets_(std::move(targets))
{
    auto* zoomLabel = new QLabel(tr("Zoom"), window);
    zoomLabel->setGeometry(Units(7), Units(27), Units(60), Units(10));
    zoomBar_ = new QScrollBar(Qt::Horizontal, window);
    zoomBar_->setGeometry(Units(71), Units(27), Units(100), Units(10));
    zoomBar_->setRange(1, 40);
    zoomBar_->setValue(1);
    auto* locationLabel = new QLabel(tr("Location"), window);
    locationLabel->setGeometry(Units(177), Units(27), Units(60), Units(10));
    positionBar_ = new QScrollBar(Qt::Horizontal, window);
    positionBar_->setGeometry(Units(241), Units(27), Units(267), Units(10));
    // Empty until ApplyPositionBar sets the range for a loaded tune.
    positionBar_->setRange(0, 0);
    // A value changes when the thumb is let go, not while it is dragged; the
    // location's picture follows its thumb all the same (OnPositionDragged).
    for (QScrollBar* bar : {zoomBar_, positionBar_}) bar->setTracking(false);
    positionBar_->setToolTip(tr("Home shows the tune's start"));
    connect(positionBar_, &QScrollBar::sliderMoved, this, &CTuneScrollBars::OnPositionDragged);
    connect(zoomBar_, &QScrollBar::actionTriggered, this, &CTuneScrollBars::OnZoomBar);
    // sliderReleased carries no action, so -1 makes the view take the thumb's final position.
    connect(zoomBar_, &QScrollBar::sliderReleased, this, [this] { OnZoomBar(kThumbReleased); });
    connect(positionBar_, &QScrollBar::actionTriggered, this, &CTuneScrollBars::OnPositionBar);
    connect(positionBar_, &QScrollBar::sliderReleased, this, [this] { OnPositionBar(kThumbReleased); });
}

// frames_ is kept for the page step that ApplyPositionBar derives.
void CTuneScrollBars::SetTune(bool loaded, std::uint32_t frames)
{
    loaded_ = loaded;
    frames_ = frames;
    view_.SetTune(loaded, frames);
    ApplyPositionBar();
}

void CTuneScrollBars::OnZoomBar(int action)
{
    const auto scroll = ScrollActionOf(action);
    // Nothing changes when the action is unknown or ScrollZoom returns false; otherwise the thumb
    // moves to the view's own position, and the location bar is redone because its range depends
    // on the zoom.
    if (!scroll || !view_.ScrollZoom({*scroll, zoomBar_->sliderPosition()})) return;
    zoomBar_->setSliderPosition(view_.ZoomBarPosition());
    targets_.zoom(view_.Zoom());
    ApplyPositionBar();
}

void CTuneScrollBars::OnPositionBar(int action)
{
    const auto scroll = ScrollActionOf(action);
    // Only the view start changes here, so the bar's range and page step stay as they are.
    if (!scroll || !view_.ScrollPosition({*scroll, positionBar_->sliderPosition()})) return;
    positionBar_->setSliderPosition(ClampToInt(view_.ViewStart()));
    targets_.viewStart(view_.ViewStart());
}

// Handled as a release at the dragged position so the picture follows, though the bar's value
// stays put; the target is told only when the view start actually moved.
void CTuneScrollBars::OnPositionDragged(int position)
{
    const std::uint32_t before = view_.ViewStart();
    if (!view_.ScrollPosition({ScrollAction::ThumbReleased, position}) || view_.ViewStart() == before) return;
    targets_.viewStart(view_.ViewStart());
}

void CTuneScrollBars::ShowStart()
{
    if (!loaded_ || !view_.ScrollPosition({ScrollAction::FarLeft, positionBar_->sliderPosition()})) return;
    positionBar_->setValue(ClampToInt(view_.ViewStart()));
    targets_.viewStart(view_.ViewStart());
}

void CTuneScrollBars::ApplyPositionBar()
{
    if (!loaded_) return;
    // Scrolling to the current start lets the view fit it to the range for the new zoom before the
    // bar is reset.
    view_.ScrollPosition({ScrollAction::ThumbReleased, ClampToInt(view_.ViewStart())});
    targets_.viewStart(view_.ViewStart());
    positionBar_->setRange(0, ClampToInt(view_.PositionRange()));
    // One page is a zoom's worth of frames: 441000 frames at zoom 4 give 110250, and a tune
    // shorter than the zoom gives 0, raised to 1.
    positionBar_->setPageStep(std::max(1, ClampToInt(frames_ / static_cast<std::uint32_t>(view_.Zoom()))));
    positionBar_->setValue(ClampToInt(view_.ViewStart()));
}

}  // namespace harkwell
