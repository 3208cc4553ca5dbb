// frame_screen_grab WINDOW-ID OUT.png: saves what the X server shows of a window.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

// Exits with 2 on bad arguments, 1 when the grab or the save fails, and 0 once the size is
// printed.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    // Base 0 takes 0x1a and 26 alike; a missing argument reads as an empty string, which leaves ok
    // false.
    const WId id = args.value(1).toULongLong(&ok, 0);
    if (args.size() != 3 || !ok) {
        std::fprintf(stderr, "usage: frame_screen_grab WINDOW-ID OUT.png\n");
        return 2;
    }
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(id);
    if (shot.isNull() || !shot.save(args[2]))
        return 1;
    std::printf("%dx%d\n", shot.width(), shot.height());
    return 0;
}
