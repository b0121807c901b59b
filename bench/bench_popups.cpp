// Memory of popup windows: opens and closes thousands of them offscreen and
// prints the private resident memory after each round; it must stay flat.
#include "InformationWindow.h"
#include "ServerConfig.h"
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
static long anon(){ QFile f("/proc/self/status"); f.open(QIODevice::ReadOnly); for (auto l: f.readAll().split('\n')) if (l.startsWith("RssAnon")) return l.mid(8).trimmed().split(' ')[0].toLong(); return 0; }
int main(int a, char**b){ QApplication app(a,b); ServerConfig c; c.AutoClose=false;
 NagiosObjectInfo info; info.objectName="web01"; info.objectLink="http://x/y"; info.objectStatus="HOSTDOWN";
 auto round=[&](int n){ for(int i=0;i<n;++i){ info.objectState=i%2; auto *w=new InformationWindow(nullptr, info, c, QPoint(100+i%50,100)); QCoreApplication::processEvents(); w->close(); QCoreApplication::processEvents(); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);} };
 round(300); long a0=anon(); round(2000); long a1=anon(); round(2000); long a2=anon();
 printf("anon after warmup %ld, +2000 %ld, +4000 %ld\n", a0,a1,a2);
}
