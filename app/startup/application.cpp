/*
 * Wires the kit link, the three windows, the file actions and the report dispatch around one
 * shared session state, and takes them down with the link stopped first.
 */
#include "app/startup/application.h"

#include "app/startup/report_dispatch.h"
#include "display/tform3.h"
#include "kit/link/kit_link.h"
#include "mainwindow/tform1.h"
#include "registers/file_actions.h"
#include "registers/tform2.h"

namespace quor {

Application::Application(Platform& platform) : platform_(platform) {
    link_ = std::make_unique<KitLink>(state_, platform_);
    form1_ = std::make_unique<TForm1>(state_, platform_, *link_);
    form2_ = std::make_unique<TForm2>(state_, platform_);
    form3_ = std::make_unique<TForm3>(state_, platform_);
    form1_->setOtherForms(form2_.get(), form3_.get());
    fileActions_ = std::make_unique<FileActions>(*form1_, *form2_, state_, platform_,
                                                 form1_->keyChart(), form1_->waveformLog());
    dispatch_ = std::make_unique<ReportDispatch>(state_, *form1_, *form2_, *form3_);
    // Each report the link hands over is decoded through the dispatch; decoding is switched on
    // only once every window the handler reaches exists.
    link_->setReportHandler([this] { dispatch_->decodeCurrentReport(); });
    link_->setDecodingEnabled(true);
}

Application::~Application() {
    // The reader goes first: no report may reach a window being destroyed.
    link_->shutdown();
    fileActions_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
    // The link goes last, since the main window was built holding it.
    link_.reset();
}

}  // namespace quor
