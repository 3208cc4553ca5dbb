#pragma once

// A screen's window test: a QQuickView of a test root (support/qml's TestRoot
// around the screen), shown on the test's display, with the steps the tests
// take on it: find an item by object name, click it, type into it, and save a
// shot that also checks that no label is cut.

#include "common/layout_settles.h"
#include "common/quick_item_checks.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tavin::test {

class QuickWindow {
public:
    QuickWindow() = default;
    QuickWindow(const QuickWindow &) = delete;
    QuickWindow &operator=(const QuickWindow &) = delete;
    ~QuickWindow() { destroyView(); }

    // A new view in the application's style that finds the Tavin modules and
    // the test root; the view follows the root's size unless `sizeRootToView`
    // (then the root follows the view's).
    void create(bool sizeRootToView = false)
    {
        // The style must be chosen once, before the first control loads.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Material"));
            return true;
        }();
        (void)styled;
        view = std::make_unique<QQuickView>();
        if (sizeRootToView)
            view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->engine()->addImportPath(QStringLiteral(TAVIN_TEST_SUPPORT_QML));
    }

    ::testing::AssertionResult setSource(const QString &qmlFile)
    {
        view->setSource(QUrl::fromLocalFile(qmlFile));
        if (view->status() != QQuickView::Ready)
            return ::testing::AssertionFailure() << view->errors().value(0).toString().toStdString();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult show()
    {
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return ::testing::AssertionFailure() << "the window was not shown";
        return ::testing::AssertionSuccess();
    }

    // create(), setSource() and show() in one.
    ::testing::AssertionResult load(const QString &qmlFile, bool sizeRootToView = false)
    {
        create(sizeRootToView);
        if (auto loaded = setSource(qmlFile); !loaded)
            return loaded;
        return show();
    }

    // Destroys the view once what it posted has run, deferred deletes
    // included: an item left to deleteLater() (a closed route's frame) would
    // otherwise go after its engine, or in the next test.
    void destroyView()
    {
        if (!view)
            return;
        for (int round = 0; round < 2; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickItem *root() const { return qobject_cast<QQuickItem *>(view->rootObject()); }

    // The object a property of the root holds (e.g. the test root's `host`), as T.
    template <class T>
    T *rootObject(const char *property) const
    {
        return qobject_cast<T *>(view->rootObject()->property(property).template value<QObject *>());
    }

    QQuickItem *find(const QString &objectName) const { return findItem(view->contentItem(), objectName); }

    QPointF centreOf(const QString &objectName) const
    {
        QQuickItem *item = find(objectName);
        EXPECT_NE(item, nullptr) << objectName.toStdString();
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
    }

    void click(QPointF at) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, at.toPoint()); }
    // As a person does: scrolled into view first (the host may have scrolled it
    // away, clear of a snack bar).
    void click(const QString &objectName)
    {
        reveal(find(objectName));
        click(centreOf(objectName));
    }

    // Scrolls every Flickable around `item` that shows none of its centre so that it does.
    static void reveal(QQuickItem *item)
    {
        if (!item)
            return;
        for (QQuickItem *flickable = item->parentItem(); flickable; flickable = flickable->parentItem()) {
            if (!flickable->inherits("QQuickFlickable"))
                continue;
            const double centre = item->mapToItem(flickable, QPointF(0, item->height() / 2)).y();
            if (centre >= 0 && centre <= flickable->height())
                continue;
            const double contentY = flickable->property("contentY").toDouble();
            const double lowest =
                flickable->property("originY").toDouble() - flickable->property("topMargin").toDouble();
            const double highest =
                std::max(lowest,
                         flickable->property("originY").toDouble() + flickable->property("contentHeight").toDouble()
                             + flickable->property("bottomMargin").toDouble() - flickable->height());
            flickable->setProperty("contentY",
                                   std::clamp(contentY + centre - flickable->height() / 2, lowest, highest));
        }
    }

    // Key presses of `text` into the item with focus.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Once the window holds still (animations finished), saves it as
    // build/artifacts/<name><TAVIN_SHOT_SUFFIX>.png, checks that every visible
    // label shows its whole text, and returns the picture.
    QImage shot(const QString &name)
    {
        EXPECT_TRUE(layoutSettles(view.get())) << "the window did not hold still for " << name.toStdString();
        const QImage picture = view->grabWindow();
        const QString fullName = name + qEnvironmentVariable("TAVIN_SHOT_SUFFIX");
        QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + fullName + ".png"))
            << fullName.toStdString();
        expectNothingCut(view->contentItem(), fullName);
        return picture;
    }

    std::unique_ptr<QQuickView> view;
};

} // namespace tavin::test
