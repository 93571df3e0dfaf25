/*
 * Copies the operator record into the form and, on OK, back again. Cancel only hides the dialog,
 * so its edits stay in the fields until showOperator() refills them; call that before each show.
 */
#include "dialoguser.h"
#include "ui_dialoguser.h"

#include "operator.h"

DialogUser::DialogUser(QWidget *parent) : QDialog(parent), ui(new Ui::DialogUser)
{
    ui->setupUi(this);
}

DialogUser::~DialogUser()
{
    delete ui;
}

void DialogUser::showOperator()
{
    if (!user)
        return;
    ui->lineEdit_name->setText(user->getNameText());
    ui->lineEdit_master_password->setText(user->getPasswordText());
    ui->lineEdit_email->setText(user->getEmailText());
    ui->lineEdit_emailPassword->setText(user->getEmailPasswordText());
}

void DialogUser::save() { }

void DialogUser::on_pushButton_OK_clicked()
{
    // With no record set, OK just closes the dialog and the typed text goes nowhere.
    if (user) {
        user->setNameText(ui->lineEdit_name->text());
        user->setEmailText(ui->lineEdit_email->text());
        user->setEmailPasswordText(ui->lineEdit_emailPassword->text());
        user->setPasswordText(ui->lineEdit_master_password->text());
    }
    hide();
}

void DialogUser::on_pushButton_cancel_clicked()
{
    hide();
}
