#pragma once
// The Transactions view, a tab beside the traffic log: one row per command
// line the session sent (time, command, outcome, latency in ms), refused and
// unanswered ones marked in colour, sortable by any column, with the latency
// summary (p50, p95, the slowest command) and "Export CSV..." (the core's CSV
// of the whole ledger). It is a view of the session's TransactionLedger and
// only draws.
#include <QHash>
#include <QWidget>

#include <deque>
#include <functional>

#include "session/transaction_ledger.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace t418 {

class TextLookup;

class TransactionsView : public QWidget, private TransactionListener {
  Q_OBJECT

 public:
  enum Column { kTime = 0, kCommand = 1, kOutcome = 2, kLatency = 3, kColumnCount = 4 };
  // Rows beyond this many drop the oldest (the ledger, and so the export, keeps more).
  static constexpr int kMaxRows = 5000;

  // Hears `ledger`, which must outlive the view; `log` gets the export's line.
  TransactionsView(TransactionLedger& ledger, TrafficLog& log, QWidget* parent = nullptr);
  ~TransactionsView() override;

  // A tab widget holding the log first and this view second; ApplyTexts names both tabs.
  QTabWidget* BesideLog(QWidget* log);
  // Captions, column titles and outcome words from the catalogue.
  void ApplyTexts(const TextLookup& texts);

  QTableWidget* Table() const { return table_; }
  QPushButton* ExportButton() const { return btnExport_; }
  QPushButton* ClearButton() const { return btnClear_; }
  QLabel* SummaryLabel() const { return lblSummary_; }
  // The tab widget of BesideLog (null before).
  QTabWidget* Tabs() const { return tabs_; }

  // Asks where to export (caption, Qt name filters); an empty answer cancels.
  // Null: the file-save dialog.
  std::function<QString(const QString& caption, const QString& filter)> chooseExportFile;
  // Writes the ledger as CSV (UTF-8); the log says where it went or why it could not.
  bool ExportCsv(const QString& path);
  // The summary label drawn now (it follows finished transactions on a short timer).
  void RefreshSummary();

 private:
  // TransactionListener
  void TransactionStarted(const Transaction& transaction) override;
  void TransactionFinished(const Transaction& transaction) override;

  void AddRow(const Transaction& transaction);
  void FillRow(int row, const Transaction& transaction);
  void ExportByUser();
  void ClearByUser();
  QString OutcomeText(TransactionOutcome outcome) const;

  TransactionLedger& ledger_;
  TrafficLog& log_;
  const TextLookup* texts_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* lblSummary_ = nullptr;
  QPushButton* btnExport_ = nullptr;
  QPushButton* btnClear_ = nullptr;
  QTimer* summaryTimer_ = nullptr;
  // The table was scrolled to its end: new rows scroll it on.
  bool followEnd_ = true;
  // The first cell of each shown transaction's row, by number (rows move when sorted).
  QHash<quint64, QTableWidgetItem*> rowOf_;
  // The shown transactions' numbers, oldest first.
  std::deque<quint64> shown_;
};

}  // namespace t418
