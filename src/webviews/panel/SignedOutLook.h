#pragma once
// What the album page and the web pictures page show while the user is signed out: a picture over the whole page
// with the busy animation playing in its corner. Signed in, both are hidden.

#include "GifAnimStatic.h"

class CDataExchange;

class CSignedOutLook {
public:
    // Binds the page's two controls of these ids.
    void Exchange(CDataExchange* dx, int pictureId, int animationId);
    void LoadAnimation();
    void Show(const CRect& client);
    void Hide();
    // Keeps the picture over the page and moves the animation to its corner while they show.
    void LayOut(const CRect& client, bool signedOut);

private:
    CGifAnimStatic m_picture;
    CGifAnimStatic m_animation;
};
