// Draws the about window's picture (a 1080 x 1080 colour JPEG) into the file named by argv[1].
#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    constexpr int kSize = 1080;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, kSize, kSize);
    sky.setColorAt(0, QColor(255, 214, 120));
    sky.setColorAt(1, QColor(236, 96, 72));
    p.fillRect(image.rect(), sky);

    // Rings of small dots: the "any character" of a pattern, repeated.
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    for (int ring = 1; ring <= 6; ++ring) {
        const double radius = 70.0 * ring;
        const int dots = 8 * ring;
        p.setBrush(QColor(255, 255, 255, 200 - 25 * ring));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < dots; ++i) {
            const double a = 2 * M_PI * i / dots + ring * 0.3;
            p.drawEllipse(centre + QPointF(radius * std::cos(a), radius * std::sin(a)), 10.0, 10.0);
        }
    }

    // A coin in the middle.
    QRadialGradient gold(centre, 230);
    gold.setColorAt(0, QColor(255, 236, 150));
    gold.setColorAt(1, QColor(214, 150, 30));
    p.setBrush(gold);
    p.setPen(QPen(QColor(150, 90, 10), 14));
    p.drawEllipse(centre, 220.0, 220.0);

    // A star on the coin, drawn as a path.
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? 150.0 : 62.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt = centre + QPointF(r * std::cos(a), r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawPath(star);
    p.end();

    return image.save(QString::fromLocal8Bit(argv[1]), "JPEG", 90) ? 0 : 1;
}
