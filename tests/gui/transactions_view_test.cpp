// The Transactions tab beside the log: the main window reads the simulator
// (one query refused, a single command left unanswered) and the tab shows a
// row per command line, marks the failed ones, sorts by each column and
// exports the core's CSV; and the view on its own, driven through a ledger.
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/transactions_view.h"
#include "monitor/traffic_log.h"
#include "session/transaction_export.h"
#include "sim_process.h"
#include "text/gbk.h"
#include "window_rig.h"

using namespace t418;

namespace {

// Each cell of a column, top to bottom.
QStringList ColumnTexts(const QTableWidget* table, int column) {
  QStringList texts;
  for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
  return texts;
}

int RowOfCommand(const QTableWidget* table, const QString& command) {
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, TransactionsView::kCommand)->text() == command) return row;
  return -1;
}

bool RowMarked(const QTableWidget* table, int row) {
  return table->item(row, 0)->background().style() != Qt::NoBrush;
}

class StepClock : public LedgerClock {
 public:
  std::int64_t now = 0;
  std::int64_t NowMs() const override { return now; }
};

class NoonClock : public LogClock {
 public:
  TimeOfDay Now() const override { return {12, 0, 0}; }
};

}  // namespace

class TransactionsViewTest : public QObject {
  Q_OBJECT

 private slots:
  void aReadAgainstTheSimulatorFillsTheTabMarksSortsAndExports() {
    testing::SimProcess sim(
        {"--name", testing::SimProcess::UniqueName("guitxn"), "--error", "SOCKA", "--silent", "CSQ"});
    QTemporaryDir folder;
    const QString exported = folder.filePath("transactions.csv");
    MainWindowOptions options;
    options.chooseLogFile = [&](const QString&, const QString& filter) {
      // The export asks for CSV files.
      return filter.contains("*.csv") ? exported : QString();
    };
    testing::WindowRig rig(folder.path(), options);
    TFrm_Main& window = rig.Window();
    TransactionsView* view = window.transactionsView;
    QVERIFY(view != nullptr);
    QTabWidget* tabs = view->Tabs();
    QVERIFY(tabs != nullptr);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QString::fromUtf8("命令记录"));
    QCOMPARE(tabs->currentIndex(), 0);  // the log shows first

    QVERIFY(rig.OpenOn(sim.Port()));
    rig.Core().SetLinePause(0);
    window.findChild<QPushButton*>("btnAskAll")->click();
    QTableWidget* table = view->Table();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Core().RunInProgress() && table->rowCount() == 70, 60000);
    // The single command the simulator leaves unanswered ends after the reply timer.
    window.findChild<QPushButton*>("btnCSQ")->click();
    QCOMPARE(table->rowCount(), 71);
    QTRY_VERIFY_WITH_TIMEOUT(!table->item(RowOfCommand(table, "AT+CSQ"), TransactionsView::kLatency)->text().isEmpty(),
                             10000);

    const int refused = RowOfCommand(table, "AT+SOCKA?");
    const int silent = RowOfCommand(table, "AT+CSQ");
    QVERIFY(refused >= 0 && silent >= 0);
    QCOMPARE(table->item(refused, TransactionsView::kOutcome)->text(), QString::fromUtf8("被拒绝"));
    QCOMPARE(table->item(silent, TransactionsView::kOutcome)->text(), QString::fromUtf8("无应答"));
    QVERIFY(table->item(silent, TransactionsView::kLatency)->text().toInt() >= 1000);
    for (int row = 0; row < table->rowCount(); ++row)
      QCOMPARE(RowMarked(table, row), row == refused || row == silent);
    // The summary follows on its short timer: the unanswered command is the slowest.
    QTRY_VERIFY(view->SummaryLabel()->text().contains("AT+CSQ"));

    // Sorted by latency, longest first: the unanswered command on top.
    table->horizontalHeader()->setSortIndicator(TransactionsView::kLatency, Qt::DescendingOrder);
    QCOMPARE(table->item(0, TransactionsView::kCommand)->text(), QString("AT+CSQ"));
    const QStringList latencies = ColumnTexts(table, TransactionsView::kLatency);
    for (int i = 1; i < latencies.size(); ++i) QVERIFY(latencies[i - 1].toInt() >= latencies[i].toInt());
    // By command, in letter order.
    table->horizontalHeader()->setSortIndicator(TransactionsView::kCommand, Qt::AscendingOrder);
    QStringList commands = ColumnTexts(table, TransactionsView::kCommand);
    QStringList sorted = commands;
    sorted.sort();
    QCOMPARE(commands, sorted);
    // By time: the order they went out, the version query first.
    table->horizontalHeader()->setSortIndicator(TransactionsView::kTime, Qt::AscendingOrder);
    QCOMPARE(table->item(0, TransactionsView::kCommand)->text(), QString("AT+VER?"));
    QCOMPARE(table->item(70, TransactionsView::kCommand)->text(), QString("AT+CSQ"));

    // The other language renames the tab, the columns and the outcomes.
    window.SwitchLanguage(false);
    QCOMPARE(tabs->tabText(1), QString("Transactions"));
    QCOMPARE(table->horizontalHeaderItem(TransactionsView::kLatency)->text(), QString("Latency (ms)"));
    QCOMPARE(table->item(RowOfCommand(table, "AT+SOCKA?"), TransactionsView::kOutcome)->text(), QString("refused"));
    QCOMPARE(view->ExportButton()->text(), QString("Export CSV..."));

    view->ExportButton()->click();
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 72);
    QVERIFY(rows[0].startsWith("number,time,sent_ms,command,outcome,"));
    QVERIFY(rows[1].contains(",AT+VER?,report,"));
    int refusedRows = 0;
    for (const QString& row : rows) refusedRows += row.contains(",AT+SOCKA?,refused,");
    QCOMPARE(refusedRows, 1);
    QVERIFY(rows[71].contains(",AT+CSQ,no-reply,"));
    QVERIFY(rig.LogText().contains("Transactions exported: " + exported));
  }

  void rowsFollowTheLedgerAndChineseCommandsShowAsChinese() {
    StepClock clock;
    NoonClock noon;
    TrafficLog log(noon);
    TransactionLedger ledger(clock, &noon);
    TransactionsView view(ledger, log);
    QTableWidget* table = view.Table();

    const std::string sms = Utf8ToGbk("AT+SMSEND=86138,你好") + "\r\n";
    ledger.SingleSent(sms);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, TransactionsView::kCommand)->text(), QString::fromUtf8("AT+SMSEND=86138,你好"));
    QCOMPARE(table->item(0, TransactionsView::kTime)->text(), QString("12:00:00"));
    QVERIFY(table->item(0, TransactionsView::kLatency)->text().isEmpty());
    QCOMPARE(table->item(0, 0)->foreground().color(), QColor(Qt::gray));
    clock.now = 340;
    ledger.Received(12);
    ledger.SingleReplied(false, {});
    QCOMPARE(table->item(0, TransactionsView::kLatency)->text(), QString("340"));
    QCOMPARE(table->item(0, TransactionsView::kOutcome)->text(), QString("answered"));
    QVERIFY(!RowMarked(table, 0));

    // A run line lost to a closed port is marked; the ledger's clearing empties the table.
    ledger.RunLineSent("AT+E?\r\n");
    clock.now = 400;
    ledger.Abandoned();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, TransactionsView::kOutcome)->text(), QString("lost"));
    QVERIFY(RowMarked(table, 1));
    view.RefreshSummary();
    view.ClearButton()->click();
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(ledger.Transactions().empty());

    // An export into a folder that does not exist says so in the log and keeps nothing half-written.
    QTemporaryDir folder;
    QVERIFY(!view.ExportCsv(folder.filePath("missing/t.csv")));
  }
};

QTEST_MAIN(TransactionsViewTest)
#include "transactions_view_test.moc"
