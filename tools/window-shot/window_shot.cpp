// Renders the whole main window in Chinese and in English to PNG files, on
// whatever platform Qt runs (offscreen without a display), so its layout can be
// looked at: nothing clipped, overlapping or unreadable. Each language is shot
// at the default size (1197 x 801), at 1600 x 1000 and maximised, once as the
// window starts and once with GNSS switched on (the JT808 page, the fullest),
// with a simulator's long port path in the port list; then the Transactions
// tab beside the log, filled with a read's worth of command lines (one refused,
// one recovered, one unanswered, an SMS in Chinese), at the default size.
// with a simulator's long port path in the port list. The signal strength
// view is shot in both languages at its default size after eight minutes of
// samples (with two the terminal did not know).
//   t418-window-shot [output folder]   (default: the current folder)
// Maximised follows the screen: "-platform offscreen:configfile=screen.json"
// gives the offscreen platform a larger one.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/traffic_log_widget.h"
#include "app/parameter_view.h"
#include "app/port_toolbar.h"
#include "app/signal_view.h"
#include "app/tool_program.h"
#include "app/transactions_view.h"
#include "text/gbk.h"

namespace {

class NoMessages : public t418::MessageBoxPort {
 public:
  void ShowMessage(const std::string&) override {}
};

// The ledger's clock, moved by hand so the shot shows believable latencies.
class ShotClock : public t418::LedgerClock {
 public:
  std::int64_t now = 0;
  std::int64_t NowMs() const override { return now; }
};

// A read's worth of transactions, as the engine would tell them to the ledger.
void FillLedger(t418::TransactionLedger& ledger, ShotClock& clock) {
  const char* names[] = {"VER", "E", "WKMOD", "CMDPW", "STMSG", "RSTIM", "SN", "ICCID", "IMEI", "IMSI",
                         "UART", "UARTFT", "UARTFL", "APN", "SOCKA", "SOCKB", "SOCKAEN", "SOCKBEN"};
  int step = 0;
  for (const char* name : names) {
    const std::string line = std::string("AT+") + name + "?\r\n";
    ledger.RunLineSent(line);
    clock.now += 150;
    if (std::string(name) == "SN") {
      // Silent for the reply timer, then brought back by "+++" and "a".
      clock.now += 1000;
      ledger.RecoveryStarted();
      ledger.RunLineSent("+++");
      clock.now += 40;
      ledger.RunReplied("+++", false, {});
      ledger.RunLineSent("a");
      clock.now += 30;
      ledger.RunReplied("a", false, {});
      ledger.RunLineSent(line);
    }
    clock.now += 20 + (step++ * 37) % 90;
    ledger.Received(24);
    ledger.RunReplied(line, std::string(name) == "SOCKB", std::string(name) == "SOCKB" ? "" : name);
  }
  ledger.SingleSent(t418::Utf8ToGbk("AT+SMSEND=8613800138000,设备已上线") + "\r\n");
  clock.now += 420;
  ledger.SingleReplied(false, {});
  ledger.SingleSent("AT+CSQ\r\n");
  clock.now += 1000;
  ledger.SinglesUnanswered();
  ledger.SingleSent("AT+VER?\r\n");
}

void Settle() {
  // Let every layout request that the texts or the size caused settle first.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Shoot(t418::TFrm_Main& window, const QString& path) {
  window.logWidget->Flush();
  Settle();
  const bool saved = window.grab().save(path);
  std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path), window.width(),
              window.height());
  return saved;
}

// A click on a parameter control, as the user's.
void Click(t418::TFrm_Main& window, const char* name) {
  if (auto* button = window.parameterView->WidgetAs<QAbstractButton>(name)) button->click();
}

// The three sizes, each shot.
bool ShootSizes(t418::TFrm_Main& window, const QDir& out, const QString& stem) {
  bool ok = true;
  window.showNormal();
  window.resize(1197, 801);
  ok = Shoot(window, out.filePath(stem + "_default.png")) && ok;
  window.resize(1600, 1000);
  ok = Shoot(window, out.filePath(stem + "_1600.png")) && ok;
  window.showMaximized();
  ok = Shoot(window, out.filePath(stem + "_max.png")) && ok;
  window.showNormal();
  window.resize(1197, 801);
  Settle();
  return ok;
}

// The signal view after samples that came as the terminal's reports do, on a clock of its own.
bool ShootSignalView(t418::ToolProgram& program, const QDir& out) {
  std::int64_t now = 1'800'000'000'000;
  t418::SignalView view(program.session, &program.window, [&now] { return now; });
  view.show();
  // An antenna turned slowly: a wander towards a best direction and away again.
  int rssi = 12;
  std::uint32_t noise = 12345;
  for (int i = 0; i < 240; ++i) {
    now += 2000;
    noise = noise * 1103515245u + 12345u;
    const int target = i < 100 ? 12 : i < 170 ? 26 : 8;
    rssi = std::clamp(rssi + (target > rssi) - (target < rssi) + static_cast<int>((noise >> 16) % 3) - 1, 0, 31);
    const bool unknown = i == 60 || i == 61 || i == 180;
    program.session.OnReport("CSQ", (unknown ? std::string("99") : std::to_string(rssi)) + ",99");
  }
  bool ok = true;
  for (const bool chinese : {true, false}) {
    program.window.SwitchLanguage(chinese);
    view.Refresh();
    Settle();
    const QString path = out.filePath(QString("signal_") + (chinese ? "cn" : "en") + "_default.png");
    const bool saved = view.grab().save(path);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(path), view.width(), view.height());
    ok = saved && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

  QTemporaryDir folder;
  QFile::copy(QCoreApplication::applicationDirPath() + "/../src/app/province&city.json",
              folder.filePath("province&city.json"));
  NoMessages messages;
  t418::SessionOptions options;
  ShotClock ledgerClock;
  options.ledgerClock = &ledgerClock;
  options.programFolder = folder.path().toStdString();
  options.systemIsChinese = [] { return true; };
  t418::ToolProgram program(std::move(options), t418::MainWindowOptions{&messages});
  t418::TFrm_Main& window = program.window;
  window.portToolbar->SetPorts({"/run/user/0/t418-ports/ttySIM0", "/dev/ttyUSB0"});
  window.portToolbar->cbbOpenCom->setCurrentIndex(0);
  window.show();

  bool ok = true;
  for (const bool chinese : {true, false}) {
    const QString language = chinese ? "cn" : "en";
    window.SwitchLanguage(chinese);
    ok = ShootSizes(window, out, "window_" + language) && ok;
  }
  // GNSS on, the JT808 service with the vehicle fields.
  Click(window, "rzchckbxGNSSen");
  Click(window, "rbQianXun");
  Click(window, "rzchckbxGNSSMore");
  for (const bool chinese : {true, false}) {
    const QString language = chinese ? "cn" : "en";
    window.SwitchLanguage(chinese);
    ok = ShootSizes(window, out, "gnss_" + language) && ok;
  }
  // The Transactions tab beside the log, at the default size.
  FillLedger(program.session.Ledger(), ledgerClock);
  window.transactionsView->Tabs()->setCurrentWidget(window.transactionsView);
  window.transactionsView->RefreshSummary();
  for (const bool chinese : {true, false}) {
    window.SwitchLanguage(chinese);
    window.showNormal();
    window.resize(1197, 801);
    ok = Shoot(window, out.filePath(QString("transactions_") + (chinese ? "cn" : "en") + "_default.png")) && ok;
  }
  ok = ShootSignalView(program, out) && ok;
  return ok ? 0 : 1;
}
