/*
 * Supplies the JavaScript that gives a page mltCreateObject. The first call opens the web channel
 * and keeps the promise of its host object, which later calls share. A created bridge is wrapped
 * in a Proxy that turns any member name into a function, so names are not checked until the
 * component looks them up. Each call adds a callback as its last argument, and unwrap turns the
 * reply into a value or a thrown error carrying the hresult.
 */
#include "PageScript.h"

#include <QFile>

namespace mlt::page_bridge {

namespace {

// mltCreateObject(name) resolves to the component, whose members are called by name and answer promises:
//     const control = await mltCreateObject("MLTWEBUPLOAD.MltWebUploadCtrl.1");
//     const version = await control.GetVersion();
// control.invokeId(dispid, ...arguments) and control.getProperty(name) reach members by id and properties.
constexpr const char* kCreateObjectScript = R"js(
(function () {
    "use strict";
    let host = null;
    function channelHost() {
        if (!host) {
            host = new Promise(function (resolve, reject) {
                if (typeof qt === "undefined" || !qt.webChannelTransport) {
                    reject(new Error("this page may not script components"));
                    return;
                }
                new QWebChannel(qt.webChannelTransport, function (channel) { resolve(channel.objects.mltHost); });
            });
        }
        return host;
    }
    function unwrap(reply) {
        if (reply.ok)
            return reply.value;
        const error = new Error(reply.error);
        error.hresult = reply.hresult;
        throw error;
    }
    function call(bridge, method, args) {
        return new Promise(function (resolve) { bridge[method].apply(bridge, args.concat([resolve])); }).then(unwrap);
    }
    function wrap(bridge) {
        return new Proxy({}, {
            get: function (target, name) {
                // Not a promise itself, so that it can be what a promise resolves to.
                if (typeof name !== "string" || name === "then")
                    return undefined;
                if (name === "invokeId")
                    return function (id, ...args) { return call(bridge, "invokeId", [id, args]); };
                if (name === "getProperty")
                    return function (property) { return call(bridge, "getProperty", [property]); };
                return function (...args) { return call(bridge, "invoke", [name, args]); };
            }
        });
    }
    window.mltCreateObject = function (name) {
        return channelHost()
            .then(function (mltHost) { return new Promise(function (resolve) { mltHost.createObject(name, resolve); }); })
            .then(function (bridge) {
                if (!bridge)
                    throw new Error("this page may not create " + name);
                return wrap(bridge);
            });
    };
})();
)js";

} // namespace

// The argument list travels as one nested array: a call f(1, 2) reaches invoke as the name "f",
// the array [1, 2] and the callback. This matches the C++ signatures, so a change to the
// parameters of invoke, invokeId or getProperty has to be made in the script as well.
QString PageScriptSource()
{
    // The client comes from the resources of Qt's WebChannel module and defines the QWebChannel
    // class that the script constructs.
    QFile channelClient(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelClient.open(QIODevice::ReadOnly);
    // Strict mode is set inside the script's function, so it does not reach the client's text.
    return QString::fromUtf8(channelClient.readAll()) + QString::fromUtf8(kCreateObjectScript);
}

} // namespace mlt::page_bridge
