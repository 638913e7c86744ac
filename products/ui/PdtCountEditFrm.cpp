/*
 * Edits one stock row of the list. PrepareStockRow copies the list's current row, read by field
 * name, into a StockRowEdit; LoadFields puts the count, the cost and the row's style values into
 * the editor; ReadFields takes them back into a copy of the held record; Checks refuses incomplete
 * styles and non-numeric text; and WriteRecord hands the row to PdtStockDao::UpdatePdtCount.
 * RecordDlg runs the record flow between these overrides.
 */
#include "products/ui/PdtCountEditFrm.h"

#include "core/Utils.h"
#include "core/ui/kit/ListFrm.h"
#include "core/ui/kit/QryFrm.h"
#include "products/PdtDefineInfo.h"
#include "products/PdtStockDao.h"
#include "products/PdtStyleDao.h"

#include <QFormLayout>
#include <QLineEdit>

namespace {
// Leading and trailing blanks are ignored; empty or non-numeric text gives false.
bool IsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

TPdtCountEditFrm::TPdtCountEditFrm(QWidget* parent)
    : RecordDlg(QStringLiteral("PdtCountEditFrm"), QStringLiteral("库存修改"), parent)
{
    AddHeaderTitle(QStringLiteral("库存信息修改"));
    QryFrm = new TQryFrm(this);
    QryFrm->Init({}, {}, false, false, false, 420);
    Outer()->addWidget(QryFrm);
    QFormLayout* form = AddForm();
    Edit1 = AddEdit(form, QStringLiteral("Edit1"), QStringLiteral("库存数量："), KeyFilterKind::Decimal);
    Edit2 = AddEdit(form, QStringLiteral("Edit2"), QStringLiteral("当前成本："), KeyFilterKind::Decimal);
    QHBoxLayout* row = AddButtonRow();
    Button1 = AddButton(row, QStringLiteral("Button1"), QStringLiteral("确定"), [this] { Button1Click(); });
    Button2 = AddButton(row, QStringLiteral("Button2"), QStringLiteral("取消"), [this] { Button2Click(); });
}

bool TPdtCountEditFrm::PrepareStockRow(ListFrm* list)
{
    // No list, or a list without a current row, leaves the editor unfilled.
    if (!list || list->CurrentRow() < 0)
        return false;
    StockRowEdit r;
    r.Id = list->CurrentValue(QStringLiteral("Id")).toLongLong();
    r.PdtCode = list->CurrentValue(QStringLiteral("PdtCode")).toString();
    r.PdtName = list->CurrentValue(QStringLiteral("Pdt_Name")).toString();
    r.StyleString = list->CurrentValue(QStringLiteral("PdtStyleString")).toString();
    r.CountText = FormatNumber(list->CurrentValue(QStringLiteral("PdtCount")).toDouble());
    r.CostText = FormatNumber(list->CurrentValue(QStringLiteral("PdtPrice")).toDouble());
    return PrepareRecord(r);
}

int TPdtCountEditFrm::EditStockRow(ListFrm* list)
{
    if (!PrepareStockRow(list))
        return QDialog::Rejected;
    return RunModal(this);
}

void TPdtCountEditFrm::LoadFields(const StockRowEdit& r)
{
    Edit1->setText(r.CountText);
    Edit2->setText(r.CostText);
    PdtDefineInfo node;
    node.PdtCode = r.PdtCode;
    node.Pdt_Name = r.PdtName;
    node.Styles = PdtStyleDao().GetStyles(r.PdtCode);
    // "group:value,group:value" preselects the row's values.
    QList<int> ids, valueIds;
    // Pieces that do not split into exactly two parts are skipped, so the two lists stay parallel:
    // "3:12,5:40" gives groups 3, 5 and values 12, 40.
    for (const QString& pair : r.StyleString.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        if (parts.size() == 2) {
            ids << parts[0].toInt();
            valueIds << parts[1].toInt();
        }
    }
    QryFrm->SetProduct(&node, false, ids, valueIds, int(ids.size()));
    adjustSize();
}

StockRowEdit TPdtCountEditFrm::ReadFields(const StockRowEdit& held) const
{
    // Id, code and name come from the held record; only count, cost and style are read from the
    // controls.
    StockRowEdit r = held;
    r.CountText = Edit1->text().trimmed();
    r.CostText = Edit2->text().trimmed();
    r.StyleString = QryFrm->GetStyleString();
    r.StyleStringName = QryFrm->GetStyleStringName();
    return r;
}

void TPdtCountEditFrm::Checks(CheckList& c, const StockRowEdit& r)
{
    // The numeric checks also fail on empty text; the emptiness checks before them give that case
    // its own message.
    c.Need([&] { return !QryFrm->IsStyleIncomplete(); }, QStringLiteral("还有规格未选!"))
        .Need([&] { return !r.CountText.isEmpty(); }, QStringLiteral("库存数量不能为空!"), Edit1)
        .Need([&] { return !r.CostText.isEmpty(); }, QStringLiteral("成本不能为空!"), Edit2)
        .Need([&] { return IsNumber(r.CountText); }, QStringLiteral("库存数量不是有效的数字!"), Edit1)
        .Need([&] { return IsNumber(r.CostText); }, QStringLiteral("成本不是有效的数字!"), Edit2);
}

void TPdtCountEditFrm::WriteRecord(StockRowEdit& r)
{
    PdtStockDao().UpdatePdtCount(r.Id, r.PdtCode, r.StyleString, r.StyleStringName, r.CountText.toDouble(),
                                 r.CostText.toDouble());
}
