/*
 * Draws and drives the live signal strength dialog. SignalChart repaints from a SignalHistory it
 * only reads and from a clock, working out the plot, both axes and the sample line anew on each
 * paint. SignalView owns a SessionSignalSource and a SignalWatch built on it. The watch's samples
 * and halts, a half-second timer and the interval spin box all lead to Refresh, which rewrites
 * every caption, value and status and asks the chart to repaint. Showing the dialog starts the
 * timer and the watch, and hiding stops both, so the terminal is only asked while the view is
 * visible.
 */
#include "app/signal_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "session/session.h"
#include "session/signal_rules.h"

namespace t418 {
namespace {

// The quality bands, bottom up: first RSSI and background colour.
struct Band {
  // The lowest RSSI of the band; each band reaches up to the next band's from, and the last one up
  // to kRssiMax.
  int from;
  QColor colour;
};
// Kept in rising order of from, since the band loop in paintEvent takes each band's upper edge
// from the entry after it.
const Band kBands[] = {
    {0, QColor(250, 225, 225)},   // marginal
    {10, QColor(252, 240, 215)},  // ok
    {15, QColor(240, 248, 215)},  // good
    {20, QColor(220, 244, 222)},  // excellent
};

}  // namespace

// The history is held by reference and must outlive the chart; SignalView passes its watch's
// history, and the watch lives as long as the view.
SignalChart::SignalChart(const SignalHistory& history, SignalWatch::WallClockMs clock, QWidget* parent)
    : QWidget(parent), history_(history), clock_(std::move(clock)) {
  setObjectName("signalChart");
}

void SignalChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().base());
  const QFontMetrics metrics(font());
  // Room for the RSSI on the left, the dBm on the right and the minutes below.
  const int left = metrics.horizontalAdvance(QStringLiteral("31")) + 10;
  const int right = metrics.horizontalAdvance(QStringLiteral("-113 dBm")) + 10;
  const int top = metrics.height() / 2 + 4;
  const int bottom = metrics.height() + 8;
  // At least 10 px each way, so a very small widget still gets a usable plot rectangle even if the
  // labels then overlap it.
  const QRectF plot(left, top, std::max(10, width() - left - right), std::max(10, height() - top - bottom));
  // Linear: RSSI 0 lies on the plot's bottom edge and kRssiMax on its top, so half of kRssiMax
  // lands at mid-height.
  const auto yOf = [&](double rssi) { return plot.bottom() - rssi / kRssiMax * plot.height(); };

  // The quality bands and their edges, RSSI on the left and dBm on the right.
  for (std::size_t i = 0; i < std::size(kBands); ++i) {
    // Band i spans from its own from to the next band's from; for example, the band starting at 10
    // is filled up to 15, and the band at 20 up to kRssiMax.
    const double upper = i + 1 < std::size(kBands) ? kBands[i + 1].from : kRssiMax;
    painter.fillRect(QRectF(QPointF(plot.left(), yOf(upper)), QPointF(plot.right(), yOf(kBands[i].from))),
                     kBands[i].colour);
  }
  painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
  painter.setFont(font());
  for (const int rssi : {0, 10, 15, 20, kRssiMax}) {
    const double y = yOf(rssi);
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    // Saved and restored so the labels are drawn in the Text colour while the next grid line keeps
    // the dotted Mid pen.
    painter.save();
    painter.setPen(palette().color(QPalette::Text));
    const QString rssiText = QString::number(rssi);
    painter.drawText(QRectF(0, y - metrics.height() / 2.0, left - 5, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, rssiText);
    painter.drawText(QRectF(plot.right() + 5, y - metrics.height() / 2.0, right - 5, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(*RssiToDbm(rssi)) + " dBm");
    painter.restore();
  }
  painter.setPen(QPen(palette().color(QPalette::Dark), 1));
  painter.drawRect(plot);

  // The time axis: the history's span up to now, a mark every minute.
  const std::int64_t now = clock_();
  // Held to at least 1 ms so xOf never divides by zero when the history is empty.
  const std::int64_t span = std::max<std::int64_t>(history_.SpanMs(), 1);
  // The current time sits at the right edge and now minus span at the left; with a span of 120000
  // ms, a sample 60000 ms old lands mid-width.
  const auto xOf = [&](std::int64_t at) { return plot.right() - double(now - at) / double(span) * plot.width(); };
  // Whole minutes, truncated: a 7.5 minute span gives 7, so step 2 marks 0, -2, -4 and -6.
  const int minutes = static_cast<int>(span / 60000);
  const int step = minutes > 10 ? 5 : minutes > 5 ? 2 : 1;
  painter.setPen(palette().color(QPalette::Text));
  for (int m = 0; m <= minutes; m += step) {
    const double x = xOf(now - m * 60000LL);
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
    const QString label = m == 0 ? QStringLiteral("0") : QString::number(-m) + " " + minutes_;
    const double w = metrics.horizontalAdvance(label) + 4;
    // The label is centred on its tick but kept inside the widget, so the leftmost and rightmost
    // labels are not cut off.
    const double at = std::clamp(x - w / 2, 0.0, width() - w);
    painter.drawText(QRectF(at, plot.bottom() + 4, w, metrics.height()), Qt::AlignCenter, label);
  }

  // The samples: a line through the known ones; a 99 breaks it and is marked on the floor.
  painter.setClipRect(plot.adjusted(-3, -3, 3, 3));
  QPainterPath line;
  // Tells whether the path has a point to continue from; an unknown sample clears it, so the next
  // known one starts with moveTo and leaves a gap.
  bool drawing = false;
  std::vector<QPointF> points;
  std::vector<double> unknown;
  for (const auto& sample : history_.Samples()) {
    const double x = xOf(sample.atMs);
    if (sample.rssi == kRssiUnknown) {
      drawing = false;
      unknown.push_back(x);
      continue;
    }
    const QPointF point(x, yOf(sample.rssi));
    if (drawing) line.lineTo(point);
    else line.moveTo(point);
    drawing = true;
    points.push_back(point);
  }
  const QColor lineColour(20, 70, 200);
  painter.setPen(QPen(lineColour, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(line);
  // A dot per sample while they are far enough apart to be told apart.
  if (points.size() > 1 && (points.back().x() - points.front().x()) / double(points.size() - 1) >= 6) {
    painter.setBrush(lineColour);
    for (const auto& point : points) painter.drawEllipse(point, 2.5, 2.5);
  }
  // Each unknown sample becomes a 12 px grey tick rising from the plot's floor at its time.
  painter.setPen(QPen(QColor(110, 110, 110), 2));
  for (const double x : unknown) painter.drawLine(QPointF(x, plot.bottom() - 12), QPointF(x, plot.bottom()));
}

// ---- The view ----

SignalView::SignalView(Session& session, QWidget* parent, SignalWatch::WallClockMs clock)
    : QDialog(parent), session_(session) {
  // ShowFor finds an existing view by this object name.
  setObjectName("SignalView");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The source is made first because the watch is built on it; the destructor releases them in the
  // reverse order.
  source_ = std::make_unique<SessionSignalSource>(session_);
  watch_ = std::make_unique<SignalWatch>(*source_, session_.Loop(), std::move(clock));

  lblCurrent = new QLabel(this);
  lblCurrent->setObjectName("lblSignalCurrent");
  QFont big = lblCurrent->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  lblCurrent->setFont(big);
  lblRange = new QLabel(this);
  lblRange->setObjectName("lblSignalRange");
  lblInterval = new QLabel(this);
  lblInterval->setObjectName("lblSignalInterval");
  spnInterval = new QSpinBox(this);
  spnInterval->setObjectName("spnSignalInterval");
  spnInterval->setRange(SignalWatch::kMinIntervalS, SignalWatch::kMaxIntervalS);
  // The range is set before the value, so the value is not clamped to QSpinBox's default range of
  // 0 to 99.
  spnInterval->setValue(watch_->IntervalSeconds());
  lblInterval->setBuddy(spnInterval);
  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblSignalStatus");
  lblStatus->setWordWrap(true);
  btnResume = new QPushButton(this);
  btnResume->setObjectName("btnSignalResume");
  btnResume->setVisible(false);
  // The chart gets the watch's own clock, so its time axis ends at the same time that stamps the
  // samples.
  chart = new SignalChart(watch_->History(), watch_->Clock(), this);

  auto* top = new QHBoxLayout;
  top->addWidget(lblCurrent, 1);
  top->addWidget(lblRange);
  top->addSpacing(16);
  top->addWidget(lblInterval);
  top->addWidget(spnInterval);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(chart, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblStatus, 1);
  bottom->addWidget(btnResume);
  column->addLayout(bottom);
  resize(760, 440);

  // Connected after the first setValue, so building the view does not change the watch's interval.
  connect(spnInterval, &QSpinBox::valueChanged, this, [this](int seconds) {
    watch_->SetIntervalSeconds(seconds);
    // A new interval is the user's choice to watch again.
    if (watch_->Halted() && isVisible()) Resume();
  });
  connect(btnResume, &QPushButton::clicked, this, &SignalView::Resume);
  // Samples and halts redraw at once; the timer covers everything else, such as port state and the
  // time axis moving on.
  watch_->OnSample = [this](const SignalSample&) { Refresh(); };
  watch_->OnHalt = [this](SignalHalt) { Refresh(); };
  refresh_ = new QTimer(this);
  refresh_->setInterval(500);
  connect(refresh_, &QTimer::timeout, this, &SignalView::Refresh);
  // Fills the captions and values before the view is first shown.
  Refresh();
}

SignalView::~SignalView() {
  // The watch lets go of the session's reports before the source gives them back.
  watch_.reset();
  source_.reset();
}

// Reuses the window's direct child of that name, so opening the view again keeps one dialog and
// its history; a new one is parented to the window.
SignalView* SignalView::ShowFor(Session& session, QWidget* window) {
  auto* view = window->findChild<SignalView*>(QStringLiteral("SignalView"), Qt::FindDirectChildrenOnly);
  if (view == nullptr) view = new SignalView(session, window);
  view->show();
  view->raise();
  view->activateWindow();
  return view;
}

QString SignalView::Text(std::string_view name) const { return LangQ(session_.Lang(), name); }

QString SignalView::Rssi(int rssi) const {
  const auto dbm = RssiToDbm(rssi);
  // An empty RssiToDbm result means there is no dBm for the value, and the unknown word is shown
  // instead.
  return dbm ? QString("%1 (%2 dBm)").arg(rssi).arg(*dbm) : Text("signal_Unknown");
}

void SignalView::Refresh() {
  // Every caption is read again on each call, so a language switch shows up by the next timer
  // tick.
  setWindowTitle(Text("lang_SignalTitle"));
  lblInterval->setText(Text("lang_SignalInterval"));
  spnInterval->setSuffix(Text("lang_SignalSeconds"));
  chart->SetMinutesCaption(Text("lang_SignalMinutes"));

  const SignalHistory& history = watch_->History();
  const auto current = history.Current();
  QString now = Text("lang_SignalCurrent") + ": ";
  if (!current) {
    now += "-";
  } else {
    now += Rssi(current->rssi);
    // The quality word is added only for a known value.
    if (current->rssi != kRssiUnknown) now += "  " + Text(QualityTextName(QualityOf(current->rssi)));
  }
  lblCurrent->setText(now);
  const auto low = history.Min();
  const auto high = history.Max();
  lblRange->setText(Text("lang_SignalMin") + ": " + (low ? Rssi(*low) : QString("-")) + "   " +
                    Text("lang_SignalMax") + ": " + (high ? Rssi(*high) : QString("-")));

  btnResume->setText(Text("lang_SignalResume"));
  btnResume->setVisible(watch_->Halted());
  QString status;
  // Halted comes first, then a closed port, a busy port, asks left unanswered, and otherwise
  // watching.
  if (watch_->Halted()) status = Text("lang_SignalStopped");
  else if (!source_->PortOpen()) status = Text("lang_SignalPortClosed");
  else if (source_->PortBusy()) status = Text("lang_SignalBusy");
  else if (watch_->UnansweredAsks() > 0) status = Text("lang_SignalNoReply");
  else status = Text("lang_SignalWatching");
  // Appended to whichever status was chosen above.
  if (!current) status += "  " + Text("lang_SignalNoSamples");
  lblStatus->setText(status);
  // The stopped state stands out: the user has to act on it.
  lblStatus->setStyleSheet(watch_->Halted() ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
  chart->update();
}

void SignalView::Resume() {
  watch_->Start();
  Refresh();
}

void SignalView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  refresh_->start();
  // Each opening restarts the watch, including after a halt.
  Resume();
}

void SignalView::hideEvent(QHideEvent* event) {
  // The watch stops before the dialog hides, so no asks go to the port while it is hidden.
  watch_->Stop();
  refresh_->stop();
  QDialog::hideEvent(event);
}

}  // namespace t418
