#pragma once
// The live signal strength window: a line chart of the RSSI over the last
// minutes, drawn with QPainter, the current value with its dBm and quality
// word, the lowest and highest value, and the query interval. It asks through
// a SignalWatch (session/signal_watch.h) while it is shown, so it keeps off
// the port while a run or a firmware upgrade uses it, and says so. When the
// terminal does not answer, the watch halts; the view says so and asks again
// only on Resume, when it is opened again or when the interval is changed.
#include <QDialog>
#include <memory>

#include "session/signal_watch.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace t418 {

class Session;

// The chart: RSSI 0–31 up (dBm on the right), the history's span across, the
// quality bands behind; a 99 breaks the line.
class SignalChart : public QWidget {
  Q_OBJECT
 public:
  SignalChart(const SignalHistory& history, SignalWatch::WallClockMs clock, QWidget* parent = nullptr);
  // The caption of the time axis' unit ("min").
  void SetMinutesCaption(const QString& caption) { minutes_ = caption; }
  QSize minimumSizeHint() const override { return {360, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const SignalHistory& history_;
  SignalWatch::WallClockMs clock_;
  QString minutes_;
};

class SignalView : public QDialog {
  Q_OBJECT
 public:
  // The clock stamps the samples and ends the chart's time axis; the
  // system's wall clock when empty.
  SignalView(Session& session, QWidget* parent, SignalWatch::WallClockMs clock = {});
  ~SignalView() override;

  // Shows the view of the window (made on first use) and brings it forward.
  static SignalView* ShowFor(Session& session, QWidget* window);

  SignalWatch& Watch() { return *watch_; }
  // The captions and values as they stand now (also every half second).
  void Refresh();
  // Starts the watch again (after a halt: the terminal is asked again).
  void Resume();

  QLabel* lblCurrent;
  QLabel* lblRange;
  QLabel* lblInterval;
  QSpinBox* spnInterval;
  QLabel* lblStatus;
  // Shown while the watch is halted: starts it again.
  QPushButton* btnResume;
  SignalChart* chart;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString Text(std::string_view name) const;
  QString Rssi(int rssi) const;

  Session& session_;
  std::unique_ptr<SessionSignalSource> source_;
  std::unique_ptr<SignalWatch> watch_;
  QTimer* refresh_;
};

}  // namespace t418
