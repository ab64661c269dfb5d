#pragma once
// Typed reads of a property bag's values ("FriendlyName", "CLSID", "FilterData").
#include <QString>
#include <vector>
#include "platform/com/PropertyBag.h"

// The value as text; false when it is missing or has no text form.
bool ReadBagText(IPropertyBag* bag, const QString& name, QString& text);
// The value as a byte array; false when it is missing or no byte array.
bool ReadBagBytes(IPropertyBag* bag, const QString& name, std::vector<BYTE>& bytes);
