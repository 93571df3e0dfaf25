/*
 * Holds one note while it is edited: setParam() fills the form, the colour buttons go through
 * setColor(), and the getters hand back the current text and colour. Accepting only raises a flag,
 * which the caller picks up by polling.
 */
#include "dialognotes.h"
#include "ui_dialognotes.h"

#include <iterator>

DialogNotes::DialogNotes(QWidget *parent) : QDialog(parent), ui(new Ui::DialogNotes)
{
    ui->setupUi(this);
}

DialogNotes::~DialogNotes()
{
    delete ui;
}

void DialogNotes::setParam(const QString &text, const QString &date, int color)
{
    // The colour is stored before showNotes() runs, because that method takes the tint from
    // noteColor.
    ui->plainTextEdit_notes->setPlainText(text);
    ui->label_notes_date->setText(date);
    noteColor = color;
    showNotes();
}

void DialogNotes::showNotes()
{
    // The same tints as the history table gives the colour codes.
    static const char *const tints[] = {
            "background-color: rgb(255, 255, 255);",
            "background-color: rgb(255, 200, 200);",
            "background-color: rgb(255, 255, 200);",
            "background-color: rgb(200, 255, 200);",
    };
    // Codes 0 to 3 pick a tint. Any other code, such as 4, leaves the previous tint in place while
    // getColor() still returns 4.
    if (noteColor >= 0 && noteColor < int(std::size(tints)))
        ui->plainTextEdit_notes->setStyleSheet(QLatin1String(tints[noteColor]));
}

QString DialogNotes::getNotes() const
{
    return ui->plainTextEdit_notes->document()->toPlainText();
}

int DialogNotes::getColor() const
{
    return noteColor;
}

// Reading the answer also clears it, so one acceptance gives true once and false on the next poll.
bool DialogNotes::testUpdateParent()
{
    const bool accepted = notesAccepted;
    notesAccepted = false;
    return accepted;
}

void DialogNotes::setColor(int color)
{
    noteColor = color;
    showNotes();
}

void DialogNotes::on_pushButton_notes_color_white_clicked()
{
    setColor(0);
}

void DialogNotes::on_pushButton_notes_colorR_clicked()
{
    setColor(1);
}

void DialogNotes::on_pushButton_notes_colorY_clicked()
{
    setColor(2);
}

void DialogNotes::on_pushButton_notes_colorG_clicked()
{
    setColor(3);
}

void DialogNotes::on_pushButton_notes_clear_clicked()
{
    ui->plainTextEdit_notes->clear();
}

void DialogNotes::on_buttonBox_accepted()
{
    notesAccepted = true;
}
