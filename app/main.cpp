#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Brisa电商进销存系统V30"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
