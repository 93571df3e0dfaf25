#pragma once

#include <QDialog>

QT_BEGIN_NAMESPACE
namespace Ui {
class DialogNotes;
}
QT_END_NAMESPACE

// Edits the text and colour of one history note. The dialog does not store the note: the
// main window polls testUpdateParent() and collects getNotes() and getColor() itself.
class DialogNotes : public QDialog
{
    Q_OBJECT

public:
    explicit DialogNotes(QWidget *parent = nullptr);
    ~DialogNotes() override;

    void setParam(const QString &text, const QString &date, int color);
    void showNotes();
    QString getNotes() const;
    int getColor() const;
    bool testUpdateParent();

private slots:
    void on_pushButton_notes_color_white_clicked();
    void on_pushButton_notes_colorR_clicked();
    void on_pushButton_notes_colorY_clicked();
    void on_pushButton_notes_colorG_clicked();
    void on_pushButton_notes_clear_clicked();
    void on_buttonBox_accepted();

private:
    void setColor(int color);

    bool notesAccepted = false;
    int noteColor = 0;
    Ui::DialogNotes *ui;
};
