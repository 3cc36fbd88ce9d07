// The signal strength view in the real window against t418-sim walking its
// signal: the menu item opens it, the chart fills, the labels follow the
// samples in both languages, the interval spin box is 1–60 s, and it stays
// off the port while a full read runs; on a terminal in data mode it stops
// after two unanswered queries and resumes when the user asks.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/qt_text.h"
#include "app/signal_view.h"
#include "session/signal_rules.h"
#include "sim_process.h"
#include "window_rig.h"

using namespace t418;

class SignalViewTest : public QObject {
  Q_OBJECT

  static QString Rssi(int rssi) { return QString("%1 (%2 dBm)").arg(rssi).arg(-113 + 2 * rssi); }

  // The pixels of the chart's blue line (smoothed edges included) in a grab
  // of it: nothing else the chart draws is that blue.
  static int LinePixels(QWidget* chart) {
    const QImage image = chart->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 150 && c.blue() - c.red() > 80 && c.blue() - c.green() > 60) ++n;
      }
    return n;
  }

 private slots:
  void opensFromTheMenuAndFollowsTheTerminal() {
    testing::SimProcess sim({"--name", testing::SimProcess::UniqueName("guisig"), "--csq-walk", "--csq-seed", "5"});
    QTemporaryDir folder;
    testing::WindowRig rig(folder.path());
    TFrm_Main& window = rig.Window();
    QVERIFY(rig.OpenOn(sim.Port()));

    QVERIFY(window.mni_File->actions().contains(window.mniSignal));
    QCOMPARE(window.mniSignal->text(), QString("信号强度曲线..."));
    window.mniSignal->trigger();
    auto* view = window.findChild<SignalView*>();
    QVERIFY(view != nullptr);
    QVERIFY(view->isVisible());
    // A second click brings the same view forward.
    window.mniSignal->trigger();
    QCOMPARE(window.findChildren<SignalView*>().size(), 1);

    QCOMPARE(view->spnInterval->minimum(), 1);
    QCOMPARE(view->spnInterval->maximum(), 60);
    QCOMPARE(view->spnInterval->value(), 2);
    view->spnInterval->setValue(1);
    QCOMPARE(view->Watch().IntervalSeconds(), 1);
    QCOMPARE(LinePixels(view->chart), 0);

    const SignalHistory& history = view->Watch().History();
    QTRY_VERIFY_WITH_TIMEOUT(history.Samples().size() >= 3, 20000);
    view->Refresh();
    const int last = history.Current()->rssi;
    QVERIFY(last >= 0 && last <= 31);
    QVERIFY(view->lblCurrent->text().contains(Rssi(last)));
    QVERIFY(view->lblCurrent->text().contains(LangQ(rig.Core().Lang(), QualityTextName(QualityOf(last)))));
    QVERIFY(view->lblCurrent->text().startsWith("当前"));
    QVERIFY(view->lblRange->text().contains(Rssi(*history.Min())));
    QVERIFY(view->lblRange->text().contains(Rssi(*history.Max())));
    QCOMPARE(view->lblStatus->text(), QString("正在查询"));
    QVERIFY(LinePixels(view->chart) > 0);
    // Each ask went through the session and its log, as the button's does.
    QVERIFY(rig.LogText().contains("AT+CSQ"));

    // The other language, at the next refresh.
    window.SwitchLanguage(false);
    view->Refresh();
    QCOMPARE(view->windowTitle(), QString("Signal Strength"));
    QCOMPARE(view->lblInterval->text(), QString("Interval"));
    QCOMPARE(view->spnInterval->suffix(), QString(" s"));
    QVERIFY(view->lblCurrent->text().startsWith("Current: "));
    QCOMPARE(window.mniSignal->text(), QString("Signal Strength Curve..."));

    // A full read: the view pauses and says so; no ask goes between its lines.
    rig.Core().SetLinePause(150);
    window.findChild<QPushButton*>("btnAskAll")->click();
    QVERIFY(rig.Core().RunInProgress());
    QTRY_COMPARE_WITH_TIMEOUT(view->lblStatus->text(), QString("Paused: a run or an upgrade uses the port"), 2000);
    const int asksBefore = view->Watch().Asks();
    QTRY_VERIFY_WITH_TIMEOUT(view->Watch().LastTick() == SignalTick::Busy, 3000);
    QTest::qWait(2500);
    QVERIFY(rig.Core().RunInProgress());
    QCOMPARE(view->Watch().Asks(), asksBefore);
    // Once the read is over, the asks go on.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Core().RunInProgress(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(view->Watch().Asks() > asksBefore, 5000);
    QCOMPARE(rig.Core().Values().Value("WKMOD"), std::string("NET"));

    // Closed, the view asks no more; a closed port is said.
    view->close();
    const int asksClosed = view->Watch().Asks();
    QTest::qWait(1500);
    QCOMPARE(view->Watch().Asks(), asksClosed);
    window.mniSignal->trigger();
    rig.Core().ClosePort();
    view->Refresh();
    QVERIFY(view->lblStatus->text().startsWith("Paused: the port is closed"));
  }

  // A terminal in data mode passes every query on to its server: after two
  // unanswered queries the view stops asking, says so, and asks again only
  // when the user resumes, changes the interval or opens the view again.
  void stopsOnATerminalInDataModeAndResumes() {
    testing::SimProcess sim({"--name", testing::SimProcess::UniqueName("guisigdata"), "--start-in-data-mode"});
    QTemporaryDir folder;
    testing::WindowRig rig(folder.path());
    TFrm_Main& window = rig.Window();
    QVERIFY(rig.OpenOn(sim.Port()));
    window.mniSignal->trigger();
    auto* view = window.findChild<SignalView*>();
    QVERIFY(view != nullptr);
    view->spnInterval->setValue(1);
    QVERIFY(!view->btnResume->isVisible());

    // Two queries and their reply waits (5 s each), then the stop.
    QTRY_VERIFY_WITH_TIMEOUT(view->Watch().Halted(), 20000);
    QCOMPARE(view->Watch().Asks(), 2);
    QVERIFY(view->lblStatus->text().startsWith("已停止"));
    QVERIFY(view->btnResume->isVisible());
    QCOMPARE(view->btnResume->text(), QString("继续"));
    QCOMPARE(rig.LogText().count("信号强度查询已停止"), 1);
    QTest::qWait(2500);
    QCOMPARE(view->Watch().Asks(), 2);
    // In the other language, too.
    window.SwitchLanguage(false);
    view->Refresh();
    QVERIFY(view->lblStatus->text().startsWith("Stopped: the terminal does not answer AT+CSQ"));
    QCOMPARE(view->btnResume->text(), QString("Resume"));

    // A new interval is a restart: one query at once.
    view->spnInterval->setValue(2);
    QVERIFY(!view->Watch().Halted());
    QVERIFY(!view->btnResume->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(view->Watch().Asks(), 3, 2000);
    // Closed, it asks nothing; the terminal is brought into command mode.
    view->close();
    // (once that query's reply wait is over: the terminal's "a" would answer it)
    QTRY_COMPARE_WITH_TIMEOUT(rig.Core().Engine().AwaitedSingleReplies(), 0, 8000);
    QVERIFY(rig.Core().StartAction(SessionAction::EnterCommandMode));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Core().RunInProgress(), 15000);
    QCOMPARE(view->Watch().Asks(), 3);
    // Opened again, it asks again and the signal comes.
    window.mniSignal->trigger();
    QTRY_VERIFY2_WITH_TIMEOUT(!view->Watch().History().Samples().empty(), qPrintable(rig.LogText()), 10000);
    view->Refresh();
    QCOMPARE(view->lblStatus->text(), QString("Watching"));

    // Back in data mode: it stops again, and Resume asks again.
    QVERIFY(rig.Core().StartAction(SessionAction::EnterDataMode));
    QTRY_VERIFY_WITH_TIMEOUT(view->Watch().Halted(), 30000);
    const int asksAtStop = view->Watch().Asks();
    QVERIFY(rig.Core().StartAction(SessionAction::EnterCommandMode));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Core().RunInProgress(), 15000);
    const std::size_t samplesBefore = view->Watch().History().Samples().size();
    view->btnResume->click();
    QVERIFY(!view->Watch().Halted());
    QTRY_VERIFY_WITH_TIMEOUT(view->Watch().History().Samples().size() > samplesBefore, 10000);
    QVERIFY(view->Watch().Asks() > asksAtStop);
    QVERIFY(!view->btnResume->isVisible());
    QCOMPARE(view->lblStatus->text(), QString("Watching"));
  }
};

QTEST_MAIN(SignalViewTest)
#include "signal_view_test.moc"
