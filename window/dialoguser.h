#pragma once

#include <QDialog>

class User;

QT_BEGIN_NAMESPACE
namespace Ui {
class DialogUser;
}
QT_END_NAMESPACE

// Edits the operator record in place; the record is written to disk with the settings.
class DialogUser : public QDialog
{
    Q_OBJECT

public:
    explicit DialogUser(QWidget *parent = nullptr);
    ~DialogUser() override;

    // The record shown and edited; not owned.
    void setUser(User *record) { user = record; }
    void showOperator();
    void save();

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_cancel_clicked();

private:
    Ui::DialogUser *ui;
    User *user = nullptr;
};
