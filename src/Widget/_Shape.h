// A shape the drawing view paints: the view keeps its shapes and draws them in order.
#pragma once

class QPainter;

class _Shape
{
public:
    // The kinds of shape a view can be told to make; it makes lines only.
    enum Code { Line };

    virtual ~_Shape() = default;
    virtual void draw(QPainter &painter) = 0;
};
