#pragma once

#include "OfficeFixture.h"
#include "ScriptedToolkit.h"
#include "app/Form1.h"
#include "base/SettingsStore.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

// The real main window, offscreen, on the real office, with a scripted toolkit, a settings file of
// its own and the program folder given.
class Window {
public:
    explicit Window(const QString& settingsFile, const QString& programFolder = app::programFolder())
        : settings(settingsFile), form(toolkit, settings, windowSuite(), programFolder)
    {
        loaded = form.Form_Load();
    }

    template <typename T = QWidget> T* child(const char* name) const
    {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void click(const char* name) { child<QPushButton>(name)->click(); }

    // Opens a dialog with its button on this window and acts on it while it is shown modally;
    // closes it afterwards unless it went away by itself.
    void withDialog(const char* opener, const char* name, const std::function<void(QDialog&)>& act)
    {
        bool acted = false;
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = form.findChild<QDialog*>(QString::fromLatin1(name));
            EXPECT_TRUE(dialog && dialog->isVisible()) << name;
            if (!dialog)
                return;
            acted = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->close();
        });
        click(opener);
        EXPECT_TRUE(acted) << name;
    }
    QLineEdit* field(const char* name) { return child<QLineEdit>(name); }
    QCheckBox* option(const char* name) { return child<QCheckBox>(name); }

    // Adds files through the open dialog, answering it with the given paths.
    void addFiles(const QStringList& paths)
    {
        for (const QString& path : paths) {
            toolkit.fileDialogAnswers.push_back([path](const base::FileDialogRequest&) { return path; });
            click("PushButton1");
        }
    }

    QStringList column(const char* list, int c) const
    {
        QStringList texts;
        const QTreeWidget* tree = child<QTreeWidget>(list);
        for (int row = 0; row < tree->topLevelItemCount(); ++row)
            texts << tree->topLevelItem(row)->text(c);
        return texts;
    }
    // Captions of the visible columns.
    QStringList headers(const char* list) const
    {
        const QTreeWidget* tree = child<QTreeWidget>(list);
        QStringList captions;
        for (int c = 0; c < tree->columnCount(); ++c)
            if (!tree->isColumnHidden(c))
                captions << tree->headerItem()->text(c);
        return captions;
    }

    ScriptedToolkit toolkit;
    base::SettingsStore settings;
    app::Form1 form;
    bool loaded = false;
};
