#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

class QJsonObject;

// One line of a client's history: a free note, or the record of a run (a Program note
// followed by one PresetNote per item).
class Note
{
public:
    // Tells this note from every other while the program runs, whatever its text and stamp:
    // new for each note made or read, kept by its copies, never stored.
    quint64 getNoteId() const { return noteId; }

    // Name and note text share one member, so setting either changes both.
    QString getNameText() const { return text; }
    void setNameText(const QString &value) { text = value; }
    QString getNoteText() const { return text; }
    void setNoteText(const QString &value) { text = value; }

    QString getCreatedText() const;
    void setCreatedText(const QString &value);
    void setCreated();

    QString getTypeText() const;
    void setTypeText(const QString &value);
    int getTypeInt() const { return type; }
    // The code is stored unchecked.
    void setTypeInt(int value) { type = value; }

    QString getVersionText() const;
    void setVersionText(const QString &value);
    int getVersionInt() const { return version; }
    void setVersionInt(int value) { version = value; }

    QString getColorText() const;
    void setColorText(const QString &value);
    // This can differ from the stored code: values outside 0 to 6 give 0.
    int getColorInt() const;
    void setColorInt(int value) { color = value; }

    QString getWorkTimeText() const;
    void setWorkTimeText(const QString &value);
    int getWorkTimeInt() const;
    void setWorkTimeInt(int minutes);

    QString getVariableText() const { return variable; }
    void setVariableText(const QString &value) { variable = value; }
    int getVariableInt() const;
    void setVariableInt(int value);

    void create();
    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;

private:
    static quint64 newNoteId();

    quint64 noteId = newNoteId();
    QDateTime created;
    int type = 0;
    QString text;
    int version = 0;
    QString variable;
    QTime workTime;
    int color = 0;
};
