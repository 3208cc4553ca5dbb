#include <QApplication>

// Placeholder entry; the application frame replaces it with the real start-up.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}
