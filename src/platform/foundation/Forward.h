// Declarations of platform::foundation's classes, for headers that only name them by pointer or
// reference; include the class's own header to use it.
#pragma once

namespace platform {

class Binding;
class Bundle;
class Clock;
class CoreApplication;
class Coding;
class DateFormatter;
class DynamicLibrary;
class Exception;
class FileManager;
class FunctionValueTransformer;
class Invocation;
class KeyedArchiver;
class KeyedUnarchiver;
class Locale;
class NotificationCenter;
class Object;
class ObservableObject;
class OperationQueue;
class PropertyList;
class RunLoop;
class StandardFolders;
class Task;
class UserDefaults;
class Value;
class ValueTransformer;
class VirtualClock;
struct Date;
struct Error;
struct Notification;

}  // namespace platform
