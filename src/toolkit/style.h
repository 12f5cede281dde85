#pragma once
// The widget style: Fusion, with the tighter metrics that small controls of
// 17 pixels need so their captions fit.
#include <QProxyStyle>

namespace tk {

class CompactStyle : public QProxyStyle {
    Q_OBJECT
public:
    CompactStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace tk
