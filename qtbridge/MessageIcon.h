#pragma once

// The icon of a message box.
enum class MessageIcon { None, Information, Warning, Error };
