// Redrawing the score window's page: a tune of 200 bars of 4/4, every one
// written with notes, chords and rests, drawn whole, and the part the
// window shows at once.
#include "BenchApplication.h"
#include "transcription/ui/CScorePicture.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::uint32_t kBars = 200;
constexpr std::uint32_t kBarFrames = 88200;  // 4/4 at 120 quarters a minute

using harkwell::bench::Application;

harkwell::Transcription WrittenTune()
{
    harkwell::Transcription work;
    work.sampleRate = 44100;
    work.frames = std::uint64_t{kBars} * kBarFrames;
    work.separators = {{0, 0, 1, 22050, {}}};
    for (std::uint32_t b = 0; b < kBars; ++b) {
        const int shift = static_cast<int>(b % 7);
        work.bars.push_back({b * kBarFrames,
                             {{0, 4, {48 + shift, 60 + shift, 64 + shift}, {}},
                              {4, 2, {66 + shift}, {}},
                              {6, 2, {65 + shift}, {}},
                              {10, 6, {72 - shift}, {}}},
                             {}});
    }
    return work;
}

struct Page {
    Page() { picture.SetWork(WrittenTune()); }
    Application application;  // first: the picture below needs it
    harkwell::CScorePicture picture;
};

Page& SharedPage()
{
    static Page page;
    return page;
}

void BM_ScoreWindowRedraw(benchmark::State& state)
{
    Page& page = SharedPage();
    QImage surface(page.picture.width(), page.picture.height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&surface);
        page.picture.Paint(painter, surface.rect());
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["bars"] = kBars;
    state.counters["systems"] = static_cast<double>(page.picture.Layout()->Systems().size());
}
BENCHMARK(BM_ScoreWindowRedraw)->Unit(benchmark::kMillisecond);

// What a repaint of the window costs: the 880 × 550 pixels it shows, in the middle of the tune.
void BM_ScoreWindowRedrawShown(benchmark::State& state)
{
    Page& page = SharedPage();
    QImage surface(880, 550, QImage::Format_ARGB32_Premultiplied);
    const int top = page.picture.height() / 2;
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.translate(0, -top);
        page.picture.Paint(painter, QRect(0, top, 880, 550));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_ScoreWindowRedrawShown)->Unit(benchmark::kMillisecond);

}  // namespace
