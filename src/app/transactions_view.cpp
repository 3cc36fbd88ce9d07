/*
 * Shows the transaction ledger as a sortable table that can sit in a tab beside the traffic log.
 * The constructor adds rows for what the ledger already holds and then listens to it:
 * TransactionStarted adds a row, and TransactionFinished refills that row by its number and
 * schedules a summary update. rowOf_ maps a number to its row's time item, which keeps pointing at
 * the right row through sorting, and shown_ keeps the order in which rows were added so the table
 * can be trimmed to kMaxRows. Until ApplyTexts is called, outcomes show the plain OutcomeWord and
 * the summary stays empty. Export writes CSV through QSaveFile and reports the result in the
 * traffic log.
 */
#include "app/transactions_view.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdint>

#include "app/qt_text.h"
#include "session/transaction_export.h"

namespace t418 {
namespace {

// Roles above Qt::UserRole, so they do not clash with Qt's own roles: kSortKey orders a column,
// and kOutcomeRole keeps the raw outcome so its text can be translated again.
constexpr int kSortKey = Qt::UserRole + 1;
constexpr int kOutcomeRole = Qt::UserRole + 2;

// Sorts by its key (numbers as numbers), else by its text.
class KeyedItem : public QTableWidgetItem {
 public:
  // Compares numerically only when both items have a key; the command column never gets one, so it
  // sorts by text, and the time column sorts by transaction number.
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant mine = data(kSortKey);
    const QVariant theirs = other.data(kSortKey);
    if (mine.isValid() && theirs.isValid()) return mine.toLongLong() < theirs.toLongLong();
    return text() < other.text();
  }
};

// Failures are red and Recovered is amber; any other outcome gets an invalid colour, which FillRow
// turns into the default background.
QColor Background(TransactionOutcome outcome) {
  if (IsFailure(outcome)) return QColor(255, 205, 205);
  if (outcome == TransactionOutcome::Recovered) return QColor(255, 236, 190);
  return {};
}

// Language keys; the return after the switch covers a value outside the enum.
const char* OutcomeName(TransactionOutcome outcome) {
  switch (outcome) {
    case TransactionOutcome::Pending: return "info_TxnPending";
    case TransactionOutcome::Answered: return "info_TxnAnswered";
    case TransactionOutcome::Report: return "info_TxnReport";
    case TransactionOutcome::Refused: return "info_TxnRefused";
    case TransactionOutcome::NoReply: return "info_TxnNoReply";
    case TransactionOutcome::Recovered: return "info_TxnRecovered";
    case TransactionOutcome::Lost: return "info_TxnLost";
  }
  return "info_TxnPending";
}

}  // namespace

TransactionsView::TransactionsView(TransactionLedger& ledger, TrafficLog& log, QWidget* parent)
    : QWidget(parent), ledger_(ledger), log_(log) {
  setObjectName("TransactionsView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  table_ = new QTableWidget(0, kColumnCount, this);
  table_->setObjectName("tblTransactions");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kCommand, QHeaderView::Stretch);
  // Ascending by time, which is ascending transaction number through kSortKey.
  table_->setSortingEnabled(true);
  table_->sortByColumn(kTime, Qt::AscendingOrder);
  layout->addWidget(table_, 1);
  // A table scrolled to its end follows the new rows, as the log does (also
  // when they came while another tab was shown).
  QScrollBar* scroll = table_->verticalScrollBar();
  // followEnd_ remembers whether the user is at the bottom; rangeChanged then jumps to the new end
  // only in that case.
  connect(scroll, &QScrollBar::valueChanged, this,
          [this, scroll](int value) { followEnd_ = value == scroll->maximum(); });
  connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int maximum) {
    if (followEnd_) scroll->setValue(maximum);
  });

  auto* bar = new QHBoxLayout();
  lblSummary_ = new QLabel(this);
  lblSummary_->setObjectName("lblTxnSummary");
  lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btnExport_ = new QPushButton(this);
  btnExport_->setObjectName("btnTxnExport");
  btnClear_ = new QPushButton(this);
  btnClear_->setObjectName("btnTxnClear");
  bar->addWidget(lblSummary_, 1);
  bar->addWidget(btnClear_);
  bar->addWidget(btnExport_);
  layout->addLayout(bar);
  connect(btnExport_, &QPushButton::clicked, this, &TransactionsView::ExportByUser);
  connect(btnClear_, &QPushButton::clicked, this, &TransactionsView::ClearByUser);

  // Single-shot at 200 ms and started only when idle, so a burst of finished transactions
  // recomputes the summary once.
  summaryTimer_ = new QTimer(this);
  summaryTimer_->setSingleShot(true);
  summaryTimer_->setInterval(200);
  connect(summaryTimer_, &QTimer::timeout, this, &TransactionsView::RefreshSummary);

  // Existing transactions become rows first, then the listener takes over for new ones.
  for (const auto& transaction : ledger_.Transactions()) AddRow(transaction);
  ledger_.AddListener(this);
  RefreshSummary();
}

// Unregisters so the ledger does not call a destroyed view.
TransactionsView::~TransactionsView() { ledger_.RemoveListener(this); }

// The tab widget takes this view's current parent; the log is tab 0, which ApplyTexts relies on
// when naming it.
QTabWidget* TransactionsView::BesideLog(QWidget* log) {
  tabs_ = new QTabWidget(parentWidget());
  tabs_->setObjectName("tabLog");
  tabs_->addTab(log, QString());
  tabs_->addTab(this, QString());
  return tabs_;
}

QString TransactionsView::OutcomeText(TransactionOutcome outcome) const {
  // Before ApplyTexts, the outcome shows the word from OutcomeWord.
  if (texts_ == nullptr) return QString::fromLatin1(OutcomeWord(outcome).data(), OutcomeWord(outcome).size());
  return LangQ(*texts_, OutcomeName(outcome));
}

void TransactionsView::ApplyTexts(const TextLookup& texts) {
  // Kept by pointer, so the lookup must outlive the view or be replaced by a later ApplyTexts.
  texts_ = &texts;
  if (tabs_ != nullptr) {
    tabs_->setTabText(0, LangQ(texts, "lang_TabLog"));
    tabs_->setTabText(tabs_->indexOf(this), LangQ(texts, "lang_TabTransactions"));
  }
  table_->setHorizontalHeaderLabels({LangQ(texts, "lang_TxnTime"), LangQ(texts, "lang_TxnCommand"),
                                     LangQ(texts, "lang_TxnOutcome"), LangQ(texts, "lang_TxnLatency")});
  btnExport_->setText(LangQ(texts, "lang_TxnExport"));
  btnClear_->setText(LangQ(texts, "lang_TxnClear"));
  // Outcome texts are rebuilt from the stored role, not from the ledger.
  for (int row = 0; row < table_->rowCount(); ++row)
    if (QTableWidgetItem* item = table_->item(row, kOutcome))
      item->setText(OutcomeText(static_cast<TransactionOutcome>(item->data(kOutcomeRole).toInt())));
  RefreshSummary();
}

void TransactionsView::TransactionStarted(const Transaction& transaction) { AddRow(transaction); }

void TransactionsView::TransactionFinished(const Transaction& transaction) {
  const auto found = rowOf_.constFind(transaction.number);
  // A transaction whose row was trimmed or cleared is not in rowOf_ and gets no row, yet it still
  // counts in the summary, which reads the ledger.
  if (found != rowOf_.constEnd()) FillRow((*found)->row(), transaction);
  if (!summaryTimer_->isActive()) summaryTimer_->start();
}

void TransactionsView::AddRow(const Transaction& transaction) {
  // Rows go in at the end unsorted, then the table sorts again.
  table_->setSortingEnabled(false);
  const int row = table_->rowCount();
  table_->insertRow(row);
  for (int column = 0; column < kColumnCount; ++column) table_->setItem(row, column, new KeyedItem);
  // The time item stands for the whole row; its row() follows any sorting.
  rowOf_.insert(transaction.number, table_->item(row, kTime));
  shown_.push_back(transaction.number);
  FillRow(row, transaction);
  // Drops the rows added earliest, found through their items because sorting may have moved them;
  // one row past kMaxRows removes the first one added.
  while (shown_.size() > static_cast<std::size_t>(kMaxRows)) {
    const auto oldest = rowOf_.constFind(shown_.front());
    if (oldest != rowOf_.constEnd()) table_->removeRow((*oldest)->row());
    rowOf_.remove(shown_.front());
    shown_.pop_front();
  }
  table_->setSortingEnabled(true);
}

void TransactionsView::FillRow(int row, const Transaction& transaction) {
  // Every cell first: with sorting on, a changed cell may move the row.
  QTableWidgetItem* cells[kColumnCount];
  for (int column = 0; column < kColumnCount; ++column) cells[column] = table_->item(row, column);
  const QString command = QString::fromStdString(CommandText(transaction));
  cells[kTime]->setText(QString::fromStdString(ClockText(transaction.clock)));
  // Sorting by number keeps the order even when two clock texts are equal.
  cells[kTime]->setData(kSortKey, static_cast<qlonglong>(transaction.number));
  cells[kCommand]->setText(command);
  cells[kCommand]->setToolTip(command);
  cells[kOutcome]->setData(kOutcomeRole, static_cast<int>(transaction.outcome));
  cells[kOutcome]->setData(kSortKey, static_cast<qlonglong>(transaction.outcome));
  cells[kOutcome]->setText(OutcomeText(transaction.outcome));
  // A pending one sorts after every finished one.
  const bool timed = transaction.latencyMs >= 0;
  // A negative latency means the transaction is not timed yet, and its cell stays empty.
  cells[kLatency]->setText(timed ? QString::number(transaction.latencyMs) : QString());
  cells[kLatency]->setData(kSortKey, static_cast<qlonglong>(timed ? transaction.latencyMs : INT64_MAX));
  cells[kLatency]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QColor background = Background(transaction.outcome);
  for (QTableWidgetItem* cell : cells) {
    cell->setBackground(background.isValid() ? QBrush(background) : QBrush());
    // Unfinished rows have grey text.
    cell->setForeground(transaction.Finished() ? QBrush() : QBrush(Qt::gray));
  }
}

void TransactionsView::RefreshSummary() {
  LatencyTally tally;
  // The summary covers the whole ledger, not only the rows shown.
  for (const auto& transaction : ledger_.Transactions()) tally.Add(transaction);
  const LatencySummary summary = tally.Summary();
  // The label stays empty when nothing is timed, when there is no slowest transaction, or before
  // texts arrive.
  if (summary.count == 0 || !summary.slowest || texts_ == nullptr) {
    lblSummary_->clear();
    return;
  }
  lblSummary_->setText(QStringLiteral("P50 %1 ms   P95 %2 ms   %3: %4 (%5 ms)")
                           .arg(summary.p50Ms)
                           .arg(summary.p95Ms)
                           .arg(LangQ(*texts_, "lang_TxnSlowest"))
                           .arg(QString::fromStdString(CommandText(*summary.slowest)))
                           .arg(summary.slowest->latencyMs));
}

bool TransactionsView::ExportCsv(const QString& path) {
  // Without texts, the key name itself is used as the message.
  const auto text = [this](const char* name) { return texts_ ? texts_->LangText(name) : std::string(name); };
  QSaveFile file(path);
  const QByteArray csv = QByteArray::fromStdString(TransactionsCsv(ledger_));
  // QSaveFile replaces the target only on commit; a failed open, a short write or a failed commit
  // logs a warning with the path and the error.
  if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
    log_.LogWarning(text("info_TxnExportFailed") + ToGbk(path) + " (" + ToGbk(file.errorString()) + ")");
    return false;
  }
  log_.LogInfo(text("info_TxnExported") + ToGbk(path));
  return true;
}

void TransactionsView::ExportByUser() {
  const QString caption = texts_ ? LangQ(*texts_, "lang_TxnExport") : QStringLiteral("Export CSV...");
  const QString filter = texts_ ? LangQ(*texts_, "info_TxnCsvFilter") : QStringLiteral("CSV (*.csv)");
  // The injected chooser is used when set; an empty path cancels the export.
  const QString path = chooseExportFile ? chooseExportFile(caption, filter)
                                        : QFileDialog::getSaveFileName(this, caption, QString(), filter);
  if (!path.isEmpty()) ExportCsv(path);
}

void TransactionsView::ClearByUser() {
  // The view empties its own table, index map and order list itself, then shows the now empty
  // summary.
  ledger_.Clear();
  table_->setRowCount(0);
  rowOf_.clear();
  shown_.clear();
  RefreshSummary();
}

}  // namespace t418
