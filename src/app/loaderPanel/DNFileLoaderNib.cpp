// The interface file "DNFileLoader": the loader and its sheets, handed to the owner.
#include "app/loaderPanel/DNFileLoaderPanel.h"

void DNRegisterFileLoaderNib() {
    if (platform::Nib::isRegistered("DNFileLoader")) return;
    platform::Nib::registerNibForOwner<DNFileLoaderOwner>("DNFileLoader", [](DNFileLoaderOwner& owner) {
        auto sheets = std::make_shared<DNFileLoaderPanel>();
        auto loader = std::make_shared<DNFileLoader>();
        sheets->setLoader(loader);
        loader->setSheets(sheets);
        owner.setFileLoader(loader);
    });
}
