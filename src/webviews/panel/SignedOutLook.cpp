/*
 * Switches a picture and an animation on and off as a pair. Exchange has to bind the controls
 * before the animation is loaded or the pair is shown; after that Show and Hide follow the login
 * state and LayOut follows the page's size.
 */
#include "SignedOutLook.h"

#include "Dialog.h"

namespace {
constexpr UINT kSignedOutAnimationGif = 662;
} // namespace

void CSignedOutLook::Exchange(CDataExchange* dx, int pictureId, int animationId)
{
    DDX_Control(dx, pictureId, m_picture);
    DDX_Control(dx, animationId, m_animation);
}

void CSignedOutLook::LoadAnimation()
{
    m_animation.LoadGif(kSignedOutAnimationGif);
}

void CSignedOutLook::Show(const CRect& client)
{
    m_picture.MoveWindow(&client);
    m_picture.ShowWindow(SW_SHOW);
    m_animation.Play();
    m_animation.ShowWindow(SW_SHOW);
}

void CSignedOutLook::Hide()
{
    m_animation.Stop();
    m_animation.ShowWindow(SW_HIDE);
    m_picture.ShowWindow(SW_HIDE);
}

void CSignedOutLook::LayOut(const CRect& client, bool signedOut)
{
    // A page can be sized before its controls are bound, so the handles are checked. The last
    // argument repaints the picture only while signed out.
    if (m_picture.GetSafeHwnd())
        m_picture.MoveWindow(&client, signedOut);
    // Laid out, the animation is an empty window in the corner (width and height -1): the picture alone shows.
    if (signedOut && m_animation.GetSafeHwnd())
        m_animation.SetWindowPos(nullptr, client.left, client.top, -1, -1, SWP_NOZORDER);
}
