<#
.SYNOPSIS
Stops and removes the TessarnHelperService Windows service.

.DESCRIPTION
Run from an elevated PowerShell. Stopping the service ends its process at
once; a program it started keeps running. Nothing else is left behind: the
service writes no files and no registry values of its own.
#>
[CmdletBinding()]
param()

$ErrorActionPreference = 'Stop'
$name = 'TessarnHelperService'

$identity = [Security.Principal.WindowsIdentity]::GetCurrent()
$principal = New-Object Security.Principal.WindowsPrincipal($identity)
if (-not $principal.IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)) {
    throw 'Removing a service needs an elevated PowerShell (Run as administrator).'
}

$service = Get-Service -Name $name -ErrorAction SilentlyContinue
if (-not $service) {
    Write-Host "$name is not installed."
    return
}

if ($service.Status -ne 'Stopped') {
    # The process ends inside its stop handler, so the stop request itself may
    # be reported as failed; what counts is that the service reaches Stopped.
    try { Stop-Service -Name $name -Force } catch { Write-Verbose $_ }
    $service.WaitForStatus('Stopped', [TimeSpan]::FromSeconds(30))
}

# Remove-Service exists only from PowerShell 6 on; sc.exe works everywhere
# ("sc" alone is PowerShell's alias for Set-Content).
& sc.exe delete $name | Out-Null
if ($LASTEXITCODE -ne 0) {
    throw "sc.exe delete $name failed with exit code $LASTEXITCODE."
}
Write-Host "$name removed."
