@echo off
rem Runs the three programs one after another in this window and waits
rem for a key before the window closes, so that a double-click shows the
rem output. truthdemo ends without a line end; "echo." gives it one.
cd /d "%~dp0"
echo == arithdemo
arithdemo.exe
echo == truthdemo
truthdemo.exe
echo.
echo == maskdemo
maskdemo.exe
echo.
pause
