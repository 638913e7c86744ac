/*
 * Builds the picture toolbar of the partner lists and runs add, modify and delete through the
 * subclass's EditRecord and DeleteRecord, refreshing the grid after each. The two mail pictures
 * are created only when the texts ask for mail, so Image5 and Image6 stay null in the other lists.
 * Delete goes through its steps in order: a current row, the confirmation, the default-row
 * refusal, then the guarded database call.
 */
#include "partners/ui/RefListFrm.h"

#include "core/ui/kit/MessageService.h"

RefListFrm::RefListFrm(const Texts& texts, QWidget* parent)
    : ListFrm(texts.objectName, texts.title, parent), m_texts(texts)
{
    const QString& w = texts.what;
    Panel4 = AddHeader(QStringLiteral("Panel4"));
    Image3 = AddToolPicture(QStringLiteral("Image3"), QStringLiteral("add"), QStringLiteral("增加") + w, [this] { Image3Click(); });
    Image1 = AddToolPicture(QStringLiteral("Image1"), QStringLiteral("modify"), QStringLiteral("修改") + w, [this] { Image1Click(); });
    Image2 = AddToolPicture(QStringLiteral("Image2"), QStringLiteral("delete"), QStringLiteral("删除") + w, [this] { Image2Click(); });
    Image7 = AddToolPicture(QStringLiteral("Image7"), QStringLiteral("export"), QStringLiteral("导出"), [this] { Image7Click(); });
    if (texts.mail) {
        Image5 = AddToolPicture(QStringLiteral("Image5"), QStringLiteral("mail"), QStringLiteral("给当前") + w + QStringLiteral("发送邮件"),
                                [this] { Image5Click(); });
        Image6 = AddToolPicture(QStringLiteral("Image6"), QStringLiteral("mailall"),
                                QStringLiteral("给列表中所有") + w + QStringLiteral("发送邮件"), [this] { Image6Click(); });
    }
    Image4 = AddToolPicture(QStringLiteral("Image4"), QStringLiteral("close"), QStringLiteral("退出"), [this] { Image4Click(); });
}

void RefListFrm::Image3Click()
{
    // EditRecord(-1) opens an empty record and returns an id only for a saved add, so a cancelled
    // add refreshes without selecting anything.
    const int id = EditRecord(-1);
    RefreshList();
    if (id >= 0)
        SelectKey(id);
}

void RefListFrm::Image1Click()
{
    if (CurrentRow() < 0)
        return;
    EditRecord(CurrentKey().toInt());
    RefreshList();
}

void RefListFrm::Image2Click()
{
    if (CurrentRow() < 0 || !AskDelete())
        return;
    const int id = CurrentKey().toInt();
    // Row 1 counts as the default row only in lists that supply a refusal text; with an empty
    // text, id 1 is deleted like any other row.
    if (!m_texts.defaultRowText.isEmpty() && id == 1) {
        Msg().Information(this, m_texts.defaultRowText);
        return;
    }
    DeleteResult result;
    // A false Guard ends the click and leaves the list unrefreshed, as it was before the attempt.
    if (!Guard([&] { result = DeleteRecord(id); }, QStringLiteral("删除") + m_texts.what + QStringLiteral("失败: ")))
        return;
    if (!result) {
        // A refusal without text: the delete was called off (a further question answered No).
        if (!result.Refusal.isEmpty())
            Msg().Information(this, result.Refusal);
        return;
    }
    RefreshList();
}
