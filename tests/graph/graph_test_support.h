#pragma once

// Helpers of the graph tests: graph records, a recorder of the plotter's
// events, and pictures read back.

#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graph/graph_plotter.h"
#include "script/builtins/graph_list.h"

namespace orbenta::graph::test {

// A record of a graph; `scriptCreated` says who made it, `colour` tells records apart.
inline std::unique_ptr<GraphRecord> Graph(uint32_t colour, bool scriptCreated) {
  auto record = std::make_unique<GraphRecord>();
  record->equation = std::make_unique<EquationItem>();
  record->active = 1;
  record->colour = colour;
  record->variable = "x";
  record->scriptCreated = scriptCreated ? 1 : 0;
  return record;
}

inline std::vector<uint32_t> Colours(const LockedGraphList& list) {
  std::vector<uint32_t> colours;
  list.VisitGraphs([&](const GraphRecord& record) { colours.push_back(record.colour); });
  return colours;
}

class RecordingEvents : public GraphPlotterEvents {
 public:
  void PictureChanged() override {
    pictures.fetch_add(1);
    if (onPicture) onPicture();
  }
  void DrawingFailed(const std::string& text, const std::string& caption) override {
    std::lock_guard lock(mutex_);
    failures.push_back(caption + ": " + text);
  }

  std::atomic<int> pictures{0};
  std::function<void()> onPicture;  // runs on the drawing thread
  std::vector<std::string> failures;

 private:
  std::mutex mutex_;
};

// Whether any pixel of the box (edges included) is mostly of the colour.
inline bool AnyPixelNear(const QImage& picture, const QRect& box, const QColor& colour) {
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (!picture.valid(x, y)) continue;
      const QColor pixel = picture.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) < 80 && std::abs(pixel.green() - colour.green()) < 80 &&
          std::abs(pixel.blue() - colour.blue()) < 80) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace orbenta::graph::test
