#pragma once
// What the window fixtures share: the window under test, its controls found by their
// design name, and drops sent as a file manager sends them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/qt_strings.h"

namespace rivenor::testing {

template <class Window>
class WindowTest : public ::testing::Test {
protected:
    template <class T = QWidget>
    T* Find(const char* name) const {
        T* control = form->template findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Drags `data` onto the middle of `target` and drops it there; `data` is deleted.
    static void DropData(QWidget* target, QMimeData* data) {
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        delete data;
    }
    // A drop of `paths` as file URLs.
    static void Drop(QWidget* target, const std::vector<std::u16string>& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const auto& path : paths) urls << UrlFromLocalPath(path);
        data->setUrls(urls);
        DropData(target, data);
    }

    static void SendKey(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // Reset first in the fixtures' TearDown, while what it uses still exists.
    std::unique_ptr<Window> form;
};

}  // namespace rivenor::testing
