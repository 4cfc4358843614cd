/*
 * Builds the form by handing the parent widget to its base.
 */
#include "enteroptions.h"

EnterOptions::EnterOptions(ChatControl *, QLabel *, QLabel *, std::function<QWidget *()>,
                           QWidget *parent)
    : Form(parent)
{
}
